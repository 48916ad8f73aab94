// embed-blocks: turns binary files into constant byte arrays that a program links in.
//
//   embed-blocks --namespace NS --header-name NAME.h --header-out PATH --source-out PATH
//                NAME FILE [NAME FILE ...]
//
// writes a header declaring `extern const std::array<uint8_t, N> NAME;` in namespace NS for
// each file (N is the file's size) and a source file defining them with the file's bytes:
// both files, or neither. Names and paths reach the generated code only once checked (names
// are identifiers the code can use, the header name holds no quote, backslash or control
// character) and paths only inside the quotes of its first comment.

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "content/atomic_file.h"
#include "content/describe.h"
#include "content/file_bytes.h"
#include "content/input_error.h"
#include "content/tool_main.h"

namespace {

constexpr int kBytesPerLine = 16;
constexpr size_t kMaxIdentifierLength = 64;
constexpr size_t kMaxNamespaceLength = 128;
constexpr size_t kShownNameLength = 40;  // of a longer name, a refusal quotes this much
// The blocks are for DOS programs, which address 1 MiB in all.
constexpr content::FileLimit kBlockFile{size_t{1} << 20, "a block for a DOS program"};
constexpr std::string_view kUsage =
    "usage: embed-blocks --namespace NS --header-name NAME.h --header-out PATH "
    "--source-out PATH NAME FILE [NAME FILE ...]";

// C++20's keywords and alternative tokens, each between spaces: none of them can name a
// namespace or a variable.
constexpr std::string_view kKeywords =
    " alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t"
    " char16_t char32_t class compl concept const consteval constexpr constinit const_cast"
    " continue co_await co_return co_yield decltype default delete do double dynamic_cast else"
    " enum explicit export extern false float for friend goto if inline int long mutable"
    " namespace new noexcept not not_eq nullptr operator or or_eq private protected public"
    " register reinterpret_cast requires return short signed sizeof static static_assert"
    " static_cast struct switch template this thread_local throw true try typedef typeid"
    " typename union unsigned using virtual void volatile wchar_t while xor xor_eq ";

struct Block {
    std::string name;
    std::string path;
    std::vector<uint8_t> bytes;
};

struct Options {
    std::string nameSpace;
    std::string headerName;
    std::string headerOut;
    std::string sourceOut;
    std::vector<Block> blocks;
};

using content::UsageError;

// A name as a refusal quotes it: visibly, and no more than its start when it is long.
std::string shown(std::string_view name) {
    if (name.size() <= kShownNameLength) return "'" + content::visible(name) + "'";
    return "'" + content::visible(name.substr(0, kShownNameLength)) + "...'";
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isCapitalName(std::string_view name) {
    return std::ranges::all_of(
        name, [](char c) { return (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_'; });
}

// Why name cannot stand for a namespace or a variable in the generated code ("" if it can),
// checked one character at a time.
std::string identifierProblem(std::string_view name) {
    if (name.size() > kMaxIdentifierLength) {
        return " is " + std::to_string(name.size()) + " characters long; at most " +
               std::to_string(kMaxIdentifierLength) + " are taken";
    }
    if (name.empty() || !isLetter(name.front()) ||
        !std::ranges::all_of(name, [](char c) { return isLetter(c) || isDigit(c); })) {
        return " is not a C++ identifier (letters, digits and '_', not starting with a digit)";
    }
    if (kKeywords.find(" " + std::string(name) + " ") != std::string_view::npos) {
        return " is a C++ keyword";
    }
    if (name.find("__") != std::string_view::npos ||
        (name.size() > 1 && name[0] == '_' && name[1] >= 'A' && name[1] <= 'Z')) {
        return " is reserved to the compiler (it holds \"__\" or starts with '_' and a capital)";
    }
    // The macros <cstdint> defines: INT8_MAX, UINT64_C, SIZE_WIDTH, ...
    for (const std::string_view suffix : {"_C", "_MIN", "_MAX", "_WIDTH"}) {
        if (isCapitalName(name) && name.ends_with(suffix)) {
            return " may be a macro of <cstdint>, which the generated code includes (capitals "
                   "ending in _C, _MIN, _MAX or _WIDTH)";
        }
    }
    return "";
}

void checkNamespace(const std::string& nameSpace) {
    if (nameSpace.size() > kMaxNamespaceLength) {
        throw UsageError("namespace " + shown(nameSpace) + " is " +
                         std::to_string(nameSpace.size()) + " characters long; at most " +
                         std::to_string(kMaxNamespaceLength) + " are taken");
    }
    size_t start = 0;
    for (;;) {
        const size_t end = nameSpace.find("::", start);
        const std::string_view piece =
            std::string_view(nameSpace).substr(start, end == std::string::npos ? end : end - start);
        if (const std::string problem = identifierProblem(piece); !problem.empty()) {
            throw UsageError("namespace " + shown(nameSpace) + ": " + shown(piece) + problem);
        }
        if (end == std::string::npos) return;
        start = end + 2;
    }
}

// The header name goes into `#include "..."` as it is.
void checkHeaderName(const std::string& headerName) {
    if (std::ranges::any_of(headerName, [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return c == '"' || c == '\\' || byte < 0x20 || byte == 0x7f;
        })) {
        throw UsageError("--header-name " + shown(headerName) +
                         " holds a '\"', a '\\' or a control character, which #include \"...\" "
                         "cannot carry");
    }
}

void checkBlocks(const std::vector<Block>& blocks) {
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks[i];
        if (const std::string problem = identifierProblem(block.name); !problem.empty()) {
            throw UsageError("block name " + shown(block.name) + problem);
        }
        if (std::ranges::any_of(block.path, [](char c) {
                const auto byte = static_cast<unsigned char>(c);
                return byte < 0x20 || byte == 0x7f;
            })) {
            throw UsageError("the file of block " + shown(block.name) + ", " +
                             content::visible(block.path) +
                             ", has a control character in its path; it would end the "
                             "generated comment that names it");
        }
        for (size_t j = 0; j < i; ++j) {
            if (blocks[j].name == block.name) {
                throw UsageError("block name " + shown(block.name) + " is given twice, for " +
                                 content::visible(blocks[j].path) + " and " +
                                 content::visible(block.path));
            }
        }
    }
}

void checkOutputs(const Options& options) {
    if (content::sameFile(options.headerOut, options.sourceOut)) {
        throw UsageError("--header-out and --source-out name one file, " +
                         content::visible(options.sourceOut) + "; one output would be lost");
    }
}

Options parseOptions(int argc, char** argv) {
    Options options;
    std::vector<std::string> positional;
    std::vector<std::string_view> given;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string* target = argument == "--namespace"     ? &options.nameSpace
                              : argument == "--header-name" ? &options.headerName
                              : argument == "--header-out"  ? &options.headerOut
                              : argument == "--source-out"  ? &options.sourceOut
                                                            : nullptr;
        if (target == nullptr) {
            positional.emplace_back(argument);
            continue;
        }
        if (std::ranges::find(given, argument) != given.end()) {
            throw UsageError(std::string(argument) + " given twice; " + std::string(kUsage));
        }
        given.push_back(argument);
        if (i + 1 == argc) {
            throw UsageError(std::string(argument) + " needs a value; " + std::string(kUsage));
        }
        *target = argv[++i];
    }
    if (options.nameSpace.empty() || options.headerName.empty() || options.headerOut.empty() ||
        options.sourceOut.empty() || positional.empty() || positional.size() % 2 != 0) {
        throw UsageError(std::string(kUsage));
    }
    for (size_t i = 0; i < positional.size(); i += 2) {
        options.blocks.push_back(Block{positional[i], positional[i + 1], {}});
    }
    checkNamespace(options.nameSpace);
    checkHeaderName(options.headerName);
    checkBlocks(options.blocks);
    checkOutputs(options);
    return options;
}

std::string arrayType(const Block& block) {
    return "::std::array<::std::uint8_t, " + std::to_string(block.bytes.size()) + ">";
}

// A path as the generated comment shows it: in quotes, with '"' and '\' escaped (control
// characters have been refused).
std::string quotedPath(std::string_view path) {
    std::string escaped;
    for (const char c : path) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return "\"" + content::visible(escaped) + "\"";
}

std::string generatedNotice(const Options& options) {
    std::string notice = "// Generated by embed-blocks from";
    for (const Block& block : options.blocks) {
        notice += (&block == &options.blocks.front() ? " " : ", ") + quotedPath(block.path);
    }
    return notice + ".\n// Edit those files instead; the build makes this one again.\n";
}

std::string makeHeader(const Options& options) {
    std::ostringstream out;
    out << generatedNotice(options) << "#pragma once\n\n#include <array>\n#include <cstdint>\n\n"
        << "namespace " << options.nameSpace << " {\n\n";
    for (const Block& block : options.blocks) {
        out << "extern const " << arrayType(block) << " " << block.name << ";\n";
    }
    out << "\n}  // namespace " << options.nameSpace << "\n";
    return out.str();
}

std::string makeSource(const Options& options) {
    std::ostringstream out;
    out << generatedNotice(options) << "#include \"" << options.headerName << "\"\n\n"
        << "namespace " << options.nameSpace << " {\n";
    for (const Block& block : options.blocks) {
        out << "\nconst " << arrayType(block) << " " << block.name << " = {";
        for (size_t i = 0; i < block.bytes.size(); ++i) {
            char text[8];
            std::snprintf(text, sizeof text, "0x%02x,", block.bytes[i]);
            out << (i % kBytesPerLine == 0 ? "\n    " : " ") << text;
        }
        out << "\n};\n";
    }
    out << "\n}  // namespace " << options.nameSpace << "\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    return content::runTool("embed-blocks", [&] {
        Options options = parseOptions(argc, argv);
        for (Block& block : options.blocks) {
            block.bytes = content::readFileBytes(block.path, kBlockFile);
        }
        const std::string header = makeHeader(options);
        const std::string source = makeSource(options);
        content::writeFilesAtomically({{options.headerOut, content::bytesOf(header)},
                                       {options.sourceOut, content::bytesOf(source)}});
    });
}
