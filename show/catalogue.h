#pragma once
// The four programs of the collection, as the show runner (and any front-end that offers a
// choice of them) starts them.

#include <span>
#include <string>

#include "host/launcher/launcher.h"

namespace show {

std::span<const pc::ProgramInfo> catalogue();
// The program of that name, or null.
const pc::ProgramInfo* findProgram(const std::string& name);
// "scroller, starshow, picshow, selfview"
std::string programNames();

}  // namespace show
