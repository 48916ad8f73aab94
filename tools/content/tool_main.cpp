#include "content/tool_main.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "content/describe.h"

namespace content {

void parseNamedOptions(int argc, char** argv, std::span<const std::string_view> names,
                       std::span<std::string> values, std::string_view usage) {
    std::vector<bool> given(names.size(), false);
    for (int i = 1; i < argc; ++i) {
        const auto name = std::find(names.begin(), names.end(), std::string_view(argv[i]));
        if (name == names.end() || i + 1 == argc) throw UsageError(std::string(usage));
        const auto index = static_cast<size_t>(name - names.begin());
        if (given[index])
            throw UsageError(std::string(*name) + " given twice; " + std::string(usage));
        given[index] = true;
        values[index] = argv[++i];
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
        std::cerr << tool << ": " << visible(error.what()) << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << visible(error.what()) << "\n";
        return 1;
    }
}

}  // namespace content
