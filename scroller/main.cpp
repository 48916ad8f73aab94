#include "app/run_program.h"
#include "scroller/scroller.h"

int main(int argc, char** argv) {
    const pc::ProgramInfo program{
        "scroller", [](pc::Machine& m) { scroller::run(m, scroller::builtInBlocks()); }};
    return pc::runProgram(program, argc, argv);
}
