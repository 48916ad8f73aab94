#pragma once
// The display adapter selfview drives, one value for the whole run. The four chipset codes
// are the chipsets' own BIOS modes for 640x480 with 256 colours.

#include <cstdint>

namespace selfview {

enum class DisplayKind : uint16_t {
    None = 0xFFFF,
    Cga = 0x0001,
    Ega = 0x0003,
    Hercules = 0x0007,
    Vga = 0x0009,
    Paradise = 0x005F,
    Ati = 0x0062,
    Trident = 0x005D,
    Tseng = 0x002E,
};

}  // namespace selfview
