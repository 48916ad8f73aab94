/*
 * Keeps the colour-cycle state in the configuration block. Open ranges form a stack in slots 0 to
 * lastRange, each stored as parallel word arrays indexed by slot, and the working palette
 * cyclePalette holds the colours they act on. openRange pushes a slot and closeRange and
 * freezeRange pop one. cycleStep only rotates bytes in cyclePalette, so a rotation reaches the
 * screen when writeCycleRanges next sends the ranges to the DAC. copyColours and closeRange refill
 * cyclePalette from the picture's source palette and write the DAC at once.
 */
#include "scroller/palette_cycling.h"

#include <algorithm>

namespace scroller {
namespace {

// The words of the block where COLOUR_COPY keeps its operands.
enum class CopyScratch : uint16_t { First = 0, End = 2, To = 4, ByteCount = 6, TargetOffset = 8 };

uint16_t scratch(CopyScratch field) {
    return static_cast<uint16_t>(config::kColourCopyScratch + static_cast<uint16_t>(field));
}

}  // namespace

void PaletteCycling::openRange(uint8_t first, uint8_t end, uint8_t delay) {
    // The new range takes the slot after the newest one. With no range open lastRange holds
    // kNoRange (-1), so the first range lands in slot 0.
    const auto slot = static_cast<int16_t>(config_.lastRange() + 1);
    config_.setLastRange(slot);
    // Colour numbers become byte offsets into a palette. For example, first 4 and end 8 give start
    // 12, stop 24 and a length of 12 bytes, which covers colours 4 to 7.
    const auto start = static_cast<uint16_t>(first * layout::kColourBytes);
    const auto stop = static_cast<uint16_t>(end * layout::kColourBytes);
    config_.setRangeField(config::kRangeFirst, slot, first);
    config_.setRangeField(config::kRangeStart, slot, start);
    config_.setRangeField(config::kRangeEnd, slot, stop);
    config_.setRangeField(config::kRangeLength, slot, static_cast<uint16_t>(stop - start));
    config_.setRangeField(config::kRangeDelay, slot, delay);
    // A countdown of 0 makes the next cycleStep rotate the range at once and reload the countdown
    // from delay.
    config_.setRangeField(config::kRangeCountdown, slot, 0);
}

void PaletteCycling::closeRange() {
    const int16_t slot = config_.lastRange();
    const uint16_t start = config_.rangeField(config::kRangeStart, slot);
    const uint16_t length = config_.rangeField(config::kRangeLength, slot);
    // Copying from start to start puts the source palette's bytes back over the rotated ones in
    // cyclePalette, and those bytes are then written to the DAC from colour first.
    copyFromSource(start, start, length);
    screen_.writeDacRegisters(static_cast<uint8_t>(config_.rangeField(config::kRangeFirst, slot)),
                              config_.cyclePalette(start), length);
    config_.setLastRange(static_cast<int16_t>(slot - 1));
}

void PaletteCycling::freezeRange() {
    // Only lastRange changes. The slot's fields stay, the DAC keeps the rotated colours, and
    // writeCycleRanges and cycleStep no longer reach that slot.
    config_.setLastRange(static_cast<int16_t>(config_.lastRange() - 1));
}

void PaletteCycling::copyColours(uint8_t first, uint8_t end, uint8_t to) {
    // For example, first 1, end 3 and to 10 copy 6 bytes from source offset 3 to cyclePalette
    // offset 30 and write them to DAC registers 10 and 11.
    const auto count = static_cast<uint16_t>((end - first) * layout::kColourBytes);
    const auto target = static_cast<uint16_t>(to * layout::kColourBytes);
    // The operands are also kept in the scratch words; nothing in this file reads them back.
    config_.setWord(scratch(CopyScratch::First), first);
    config_.setWord(scratch(CopyScratch::End), end);
    config_.setWord(scratch(CopyScratch::To), to);
    config_.setWord(scratch(CopyScratch::ByteCount), count);
    config_.setWord(scratch(CopyScratch::TargetOffset), target);
    copyFromSource(static_cast<uint16_t>(first * layout::kColourBytes), target, count);
    screen_.writeDacRegisters(to, config_.cyclePalette(target), count);
}

void PaletteCycling::writeCycleRanges() {
    for (int16_t slot = 0; slot <= config_.lastRange(); ++slot) {
        const uint16_t start = config_.rangeField(config::kRangeStart, slot);
        screen_.writeDacRegisters(
            static_cast<uint8_t>(config_.rangeField(config::kRangeFirst, slot)),
            config_.cyclePalette(start), config_.rangeField(config::kRangeLength, slot));
    }
}

void PaletteCycling::cycleStep() {
    for (int16_t slot = 0; slot <= config_.lastRange(); ++slot) {
        const uint16_t delay = config_.rangeField(config::kRangeDelay, slot);
        const uint16_t countdown = config_.rangeField(config::kRangeCountdown, slot);
        // With delay 0 the range rotates every frame. Otherwise a nonzero countdown is decremented
        // and the range waits. With delay 2, countdown 0 rotates and reloads 2, the next frames go
        // 2 to 1 and 1 to 0, and the fourth frame rotates again, so the range rotates every third
        // frame.
        if (delay != 0 && countdown != 0) {
            config_.setRangeField(config::kRangeCountdown, slot,
                                  static_cast<uint16_t>(countdown - 1));
            continue;
        }
        config_.setRangeField(config::kRangeCountdown, slot, delay);
        rotate(config_.rangeField(config::kRangeStart, slot),
               config_.rangeField(config::kRangeEnd, slot));
    }
}

void PaletteCycling::copyFromSource(uint16_t from, uint16_t to, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        config_.setByte(static_cast<uint16_t>(config::kCyclePalette + to + i),
                        picture_.sourcePaletteByte(static_cast<uint16_t>(from + i)));
    }
}

// Every colour of the range takes the value of the one after it; the last takes the first's.
void PaletteCycling::rotate(uint16_t start, uint16_t end) {
    uint8_t* range = config_.bytes(static_cast<uint16_t>(config::kCyclePalette + start));
    // end - start is the range's length in bytes, three per colour. Colours A, B, C become B, C,
    // A.
    std::rotate(range, range + layout::kColourBytes, range + (end - start));
}

}  // namespace scroller
