/*
 * Wraps starshow as a host program whose entry runs the show on the built-in blocks.
 */
#include "app/run_program.h"
#include "show/about.h"
#include "starshow/starshow.h"

int main(int argc, char** argv) {
    const pc::ProgramInfo program{
        "starshow", [](pc::Machine& m) { starshow::run(m, starshow::builtInBlocks()); },
        about::kStarshow};
    return pc::runProgram(program, argc, argv);
}
