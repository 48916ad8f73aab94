#pragma once
// The frame every content tool's main() shares: reading `--name value` options and turning
// what went wrong into one line on stderr and the exit status.

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace content {

// A malformed command line; runTool prints it after the tool's name.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Fills values[i] from `names[i] value` pairs on the command line. Throws UsageError(usage)
// for any other argument, a name without a value, or a name that is missing or was given an
// empty value, and UsageError("NAME given twice; " + usage) for a name given twice.
void parseNamedOptions(int argc, char** argv, std::span<const std::string_view> names,
                       std::span<std::string> values, std::string_view usage);

// The same, returning the values in the order of names:
//   const auto [picture, outDir] = parseNamedOptions(argc, argv, {"--picture", "--out-dir"}, u);
template <size_t N>
std::array<std::string, N> parseNamedOptions(int argc, char** argv,
                                             const std::string_view (&names)[N],
                                             std::string_view usage) {
    std::array<std::string, N> values;
    parseNamedOptions(argc, argv, names, values, usage);
    return values;
}

// Runs body, the whole work of a tool, and returns main()'s exit status: 0 when it returns,
// 2 after printing "TOOL: " and the message of a UsageError, 1 after printing the message of
// any other exception (an InputError's already names the file and the place). Messages are
// printed through visible(), so that they stay one line and no byte reaches the terminal raw.
int runTool(std::string_view tool, const std::function<void()>& body);

}  // namespace content
