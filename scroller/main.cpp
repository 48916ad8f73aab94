/*
 * Entry point: runs the intro on its built-in blocks through the common program runner, with the
 * program's name and about text.
 */
#include "app/run_program.h"
#include "scroller/scroller.h"
#include "show/about.h"

int main(int argc, char** argv) {
    const pc::ProgramInfo program{
        "scroller", [](pc::Machine& m) { scroller::run(m, scroller::builtInBlocks()); },
        about::kScroller};
    return pc::runProgram(program, argc, argv);
}
