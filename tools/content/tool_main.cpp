#include "content/tool_main.h"

#include <algorithm>
#include <iostream>

namespace content {

void parseNamedOptions(int argc, char** argv, std::span<const std::string_view> names,
                       std::span<std::string> values, std::string_view usage) {
    for (int i = 1; i < argc; ++i) {
        const auto name = std::find(names.begin(), names.end(), std::string_view(argv[i]));
        if (name == names.end() || i + 1 == argc) throw UsageError(std::string(usage));
        values[static_cast<size_t>(name - names.begin())] = argv[++i];
    }
    if (std::ranges::any_of(values, [](const std::string& value) { return value.empty(); })) {
        throw UsageError(std::string(usage));
    }
}

int runTool(std::string_view tool, const std::function<void()>& body) {
    try {
        body();
        return 0;
    } catch (const UsageError& error) {
        std::cerr << tool << ": " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}

}  // namespace content
