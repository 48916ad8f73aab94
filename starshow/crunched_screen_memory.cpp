/*
 * Routes each byte the generic crunched-screen decoder produces into machine memory at the
 * destination segment.
 */
#include "starshow/crunched_screen_memory.h"

#include "core/memory.h"
#include "starshow/crunched_screen.h"

namespace starshow {

void decodeCrunchedScreen(pc::Memory& memory, pc::FarPtr destination,
                          std::span<const uint8_t> source, uint16_t length) {
    decodeCrunchedScreen(source, length, [&memory, destination](uint32_t offset, uint8_t value) {
        // The offset sum is cast to 16 bits, so it wraps within the destination segment.
        memory.write8(
            pc::FarPtr{destination.segment, static_cast<uint16_t>(destination.offset + offset)},
            value);
    });
}

}  // namespace starshow
