#pragma once
// artpack-show: plays a show list on one virtual PC, in one window or headless, once, N
// times or for ever.
//
//   artpack-show [OPTIONS] [LIST]

#include <iosfwd>
#include <span>
#include <string>

#include "host/launcher/launcher.h"

namespace show {

// Plays the show with `programs` as the PC's collection (catalogue() in artpack-show).
// Returns the process exit status: the last program's exit code when the show ran to its
// end, else the status of what ended it (as the programs' own host command line has them).
int runShow(std::span<const std::string> args, std::span<const pc::ProgramInfo> programs,
            const pc::WindowSupport* window, std::ostream& out, std::ostream& err,
            bool outIsTerminal);

std::string showUsage();

}  // namespace show
