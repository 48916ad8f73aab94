#pragma once
// The text screen a program leaves behind, printed the way it would have ended at a DOS
// prompt: rows 1 to the cursor's row, CP437 as UTF-8, trailing blanks and blank rows at the
// end trimmed (a blank screen prints nothing); with ANSI colours (exact 24-bit) when asked.

#include <string>

#include "video/display_adapter.h"

namespace pc {

std::string formatFinalScreen(const TextSnapshot& screen, bool ansiColours);

}  // namespace pc
