#pragma once
// main() of every program: the host command line, with the window front-end when the build
// has one.

#include "host/launcher/launcher.h"

namespace pc {

int runProgram(const ProgramInfo& program, int argc, char** argv);

// The window front-end for the launcher, or null when the build has none.
const WindowSupport* builtInWindow();

}  // namespace pc
