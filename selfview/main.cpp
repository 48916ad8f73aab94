#include <vector>

#include "app/run_program.h"
#include "selfview/container_file.h"
#include "selfview/selfview.h"
#include "selfview_blocks.h"
#include "show/about.h"

int main(int argc, char** argv) {
    pc::ProgramInfo program{"selfview",
                            [](pc::Machine& m) { selfview::run(m, selfview::blocks::container); },
                            about::kSelfview};
    program.withContainer = [](const std::string& path) -> std::function<void(pc::Machine&)> {
        auto bytes = std::make_shared<std::vector<uint8_t>>(selfview::loadContainerFile(path));
        return [bytes](pc::Machine& m) { selfview::run(m, *bytes); };
    };
    return pc::runProgram(program, argc, argv);
}
