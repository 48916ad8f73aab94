#pragma once
// One rendered video frame at the adapter's native size. Every adapter mode we emulate is
// at most 256 colours on screen at once, so a frame is stored indexed: one byte per pixel
// plus the 256-entry palette that was in effect when it was rendered. Screenshots, dumps and
// recordings are all taken from this structure, so they are identical whichever front-end ran.

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A 6-bit DAC component (0..63) widened to 8 bits so that 63 becomes 255 exactly.
constexpr uint8_t dacTo8Bit(uint8_t v6) {
    return static_cast<uint8_t>(((v6 & 0x3F) << 2) | ((v6 & 0x3F) >> 4));
}

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height palette indexes, rows top to bottom
    std::array<Rgb, 256> palette{};
    uint64_t number = 0;  // frames since power-on (counts every retrace, rendered or not)
    int64_t timeNs = 0;   // virtual time at which the frame was completed
    // Pixel aspect of the mode's native size when shown on a 4:3 monitor: 320x200 and
    // 720x400 both fill the full 4:3 picture area.
    int displayAspectW = 4;
    int displayAspectH = 3;

    Rgb at(int x, int y) const { return palette[pixels[static_cast<size_t>(y) * width + x]]; }
};

}  // namespace pc
