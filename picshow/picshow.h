#pragma once
// picshow: shows a 320x200 picture, waits for a key, wipes the picture away row by row from
// the bottom, and leaves a text screen behind.

#include <cstdint>
#include <span>

namespace pc {
class Machine;
}

namespace picshow {

// The program's two built-in blocks: the palette followed by the picture (64768 bytes), and
// the text screen followed by its 63h 00h terminator (4002 bytes).
struct Blocks {
    std::span<const uint8_t> picture;
    std::span<const uint8_t> text;
};

// Runs the program on the machine; it ends through the DOS terminate call.
void run(pc::Machine& machine, const Blocks& blocks);

// The blocks built into this program.
Blocks builtInBlocks();

}  // namespace picshow
