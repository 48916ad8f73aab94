#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/run_program.h"
#include "show/catalogue.h"
#include "show/show_runner.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return show::runShow(args, show::catalogue(), pc::builtInWindow(), std::cout, std::cerr,
                         isatty(STDOUT_FILENO) != 0);
}
