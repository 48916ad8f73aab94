#pragma once
// The crunched-screen decoder writing straight into the machine's text-mode video memory.

#include <cstdint>
#include <span>

#include "core/types.h"

namespace pc {
class Memory;
}

namespace starshow {

// Expands `length` bytes of `source` into the 80x25 text screen that starts at `destination`.
void decodeCrunchedScreen(pc::Memory& memory, pc::FarPtr destination,
                          std::span<const uint8_t> source, uint16_t length);

}  // namespace starshow
