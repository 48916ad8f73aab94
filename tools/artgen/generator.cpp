/*
 * Checks the argument count against the outputs, printing usage and returning 2 on a mismatch,
 * else passes the file names to write through content::runTool.
 */
#include "artgen/generator.h"

#include <iostream>

#include "content/tool_main.h"

namespace artgen {

int runGenerator(int argc, char** argv, std::string_view name,
                 std::initializer_list<std::string_view> outputs,
                 const std::function<void(const std::vector<std::string>& paths)>& write) {
    // argc includes the program name, so one output needs an argc of 2.
    if (argc != static_cast<int>(outputs.size()) + 1) {
        std::string usage = "usage: " + std::string(name);
        for (const std::string_view output : outputs) usage += " " + std::string(output);
        std::cerr << usage << "\n";
        return 2;
    }
    const std::vector<std::string> paths(argv + 1, argv + argc);
    return content::runTool(name, [&] { write(paths); });
}

}  // namespace artgen
