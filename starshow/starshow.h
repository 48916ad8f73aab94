#pragma once
// starshow: fades the DOS screen out, develops a picture out of white, flies three layers of
// stars through its black until a key is pressed, flashes it out, shows a text screen with an
// animated "Press Any Key To Continue" prompt, and leaves a closing text screen behind.

#include <cstdint>
#include <span>

namespace pc {
class Machine;
}

namespace starshow {

// The program's built-in data.
struct Blocks {
    std::span<const uint8_t> picture;         // 320x200, one palette index a pixel: 64000 bytes
    std::span<const uint8_t> picturePalette;  // 256 entries of 6-bit red, green, blue: 768 bytes
    std::span<const uint8_t> promptScreen;    // crunched text screen shown under the prompt
    std::span<const uint8_t> closingScreen;   // crunched text screen left on the display
};

// Runs the program on the machine; it ends through the DOS terminate call, with exit code 0,
// or 255 after the break key.
void run(pc::Machine& machine, const Blocks& blocks);

// The blocks built into this program.
Blocks builtInBlocks();

}  // namespace starshow
