#include "app/run_program.h"
#include "picshow/picshow.h"
#include "show/about.h"

int main(int argc, char** argv) {
    const pc::ProgramInfo program{"picshow",
                                  [](pc::Machine& m) { picshow::run(m, picshow::builtInBlocks()); },
                                  about::kPicshow};
    return pc::runProgram(program, argc, argv);
}
