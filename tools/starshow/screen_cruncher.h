#pragma once
// Turns an 80x25 text screen into the crunched text-screen format starshow decodes, and
// checks the result by decoding it again with starshow's own decoder.
//
// starshow decodes each screen right after a switch to text mode 3, which leaves every cell a
// space on attribute 07h. The cruncher relies on exactly that: the cells at the end of a row
// that already look like that are not written at all. Everything else is written cell for
// cell, with the attribute it has, so the decoded screen equals the source byte for byte.

#include <cstdint>
#include <string>
#include <vector>

#include "content/text_screen.h"

namespace starshow_tool {

// The crunched bytes: per row the cells up to the last one that differs from what the mode set
// leaves, then the row advance; 25 row advances in all, the last one ending the data. The
// attribute starts at 0. Only codes the decoder reads are written: colours 0-15,
// backgrounds 16-23, 24, runs 25 and 26, blink toggle 27, and characters 32-255 (characters
// 0-31 only as runs).
std::vector<uint8_t> crunchScreen(const content::TextScreen& screen);

// What the decoder makes of the crunched bytes on a screen as the mode set leaves it.
content::TextScreen decodeOnFreshScreen(const std::vector<uint8_t>& crunched);

// crunchScreen, checked: decoding the result gives the screen back cell for cell, or an
// InputError naming source and the first cell that differs.
std::vector<uint8_t> crunchScreenChecked(const content::TextScreen& screen,
                                         const std::string& source);

}  // namespace starshow_tool
