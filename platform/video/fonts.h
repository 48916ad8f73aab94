#pragma once
// The PC's character sets in CP437 order, one byte a glyph row, most significant bit leftmost:
// the VGA's 8x16 (from vga_font.h), the 8x14 of the EGA and the monochrome and Hercules cards,
// and the CGA's 8x8. Generated at build time from the console fonts of Debian's console-data
// package; see video/fontgen/psf_to_cpp.cpp for how the 8x14 and 8x8 sets get the characters
// their code page 850 sources lack.

#include <array>
#include <cstdint>

#include "video/vga_font.h"

namespace pc {

extern const std::array<uint8_t, 256 * 14> kFont8x14;
extern const std::array<uint8_t, 256 * 8> kFont8x8;

}  // namespace pc
