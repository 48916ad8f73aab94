// embed-blocks' checks of its command line on any arguments (the input split at NUL and
// newline bytes), without reading or writing a block: the line is refused with a UsageError
// or every name that reaches the generated code is one it can carry.

#include <algorithm>
#include <cstdint>

#include "content/tool_main.h"
#include "embed_options.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kMaxNameLength = 64;

bool identifierCharacters(std::string_view name) {
    return !name.empty() && name.size() <= kMaxNameLength &&
           (name.front() < '0' || name.front() > '9') && std::ranges::all_of(name, [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_';
           });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments = fuzz::argumentsOf(data, size);
    arguments.insert(arguments.begin(), "embed-blocks");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    embed_tool::Options options;
    try {
        options = embed_tool::parseOptions(static_cast<int>(arguments.size()), argv.data());
    } catch (const content::UsageError&) {
        return 0;
    }
    for (const embed_tool::Block& block : options.blocks) {
        fuzz::require(identifierCharacters(block.name), "a block name the code cannot carry");
        fuzz::require(!fuzz::holdsControlByte(block.path), "a path that ends its comment");
    }
    size_t start = 0;
    for (;;) {
        const size_t end = options.nameSpace.find("::", start);
        fuzz::require(
            identifierCharacters(
                std::string_view(options.nameSpace)
                    .substr(start, end == std::string::npos ? std::string::npos : end - start)),
            "a namespace the code cannot carry");
        if (end == std::string::npos) break;
        start = end + 2;
    }
    fuzz::require(!fuzz::holdsControlByte(options.headerName) &&
                      options.headerName.find_first_of("\"\\") == std::string::npos,
                  "a header name #include cannot carry");
    return 0;
}
