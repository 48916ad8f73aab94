#pragma once
// The VGA's 8x16 character set in CP437 order: 16 bytes a character, most significant bit
// leftmost. Generated at build time from the console font of Debian's console-data package.

#include <array>
#include <cstdint>

namespace pc {

extern const std::array<uint8_t, 256 * 16> kVgaFont8x16;

}  // namespace pc
