#include "embed_options.h"

#include <algorithm>

#include "content/atomic_file.h"
#include "content/describe.h"
#include "content/tool_main.h"

namespace embed_tool {
namespace {

constexpr size_t kMaxIdentifierLength = 64;
constexpr size_t kMaxNamespaceLength = 128;
constexpr size_t kShownNameLength = 40;  // of a longer name, a refusal quotes this much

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

}  // namespace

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

}  // namespace embed_tool
