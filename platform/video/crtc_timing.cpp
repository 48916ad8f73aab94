#include "video/crtc_timing.h"

#include <algorithm>
#include <array>

#include "video/vga_registers.h"

namespace pc {

using namespace vga;

namespace {

int reg(const uint8_t* crtc, Crtc r) {
    return crtc[static_cast<int>(r)];
}

// A value with bit 8 and bit 9 kept in other registers.
int tenBits(int low, uint8_t reg8, uint8_t bit8, uint8_t reg9, uint8_t bit9) {
    return low | ((reg8 & bit8) ? 0x100 : 0) | ((reg9 & bit9) ? 0x200 : 0);
}

// End values hold only the low bits of the count at which the interval ends: the interval
// ends at the first count after its start whose low bits match.
int endAfter(int start, int endLowBits, int bits) {
    const int mask = (1 << bits) - 1;
    int length = (endLowBits - start) & mask;
    if (length == 0) length = mask + 1;
    return start + length;
}

}  // namespace

CrtcTiming CrtcTiming::fromRegisters(const uint8_t* crtc, uint8_t miscOutput,
                                     uint8_t clockingMode) {
    CrtcTiming t;
    // Dot clocks 0 and 1 of the VGA; the others belong to chipsets with more clocks.
    t.dotClockHz = ((miscOutput >> kMiscClockShift) & 3) == 1 ? 28'322'000 : 25'175'000;
    t.dotsPerCharacter = (clockingMode & kClockingEightDots) ? 8 : 9;
    t.horizontalTotal = reg(crtc, Crtc::HorizontalTotal) + 5;
    t.horizontalDisplay = reg(crtc, Crtc::HorizontalDisplayEnd) + 1;
    t.horizontalBlankStart = reg(crtc, Crtc::HorizontalBlankStart);
    const int blankEndBits =
        (reg(crtc, Crtc::HorizontalBlankEnd) & 0x1F) |
        ((reg(crtc, Crtc::HorizontalRetraceEnd) & kHorizontalRetraceEndBlankEnd5) ? 0x20 : 0);
    t.horizontalBlankEnd = endAfter(t.horizontalBlankStart, blankEndBits, 6);

    const uint8_t overflow = static_cast<uint8_t>(reg(crtc, Crtc::Overflow));
    const uint8_t maxScan = static_cast<uint8_t>(reg(crtc, Crtc::MaxScanLine));
    t.verticalTotal = tenBits(reg(crtc, Crtc::VerticalTotal), overflow, kOverflowVerticalTotal8,
                              overflow, kOverflowVerticalTotal9) +
                      2;
    t.verticalDisplay = tenBits(reg(crtc, Crtc::VerticalDisplayEnd), overflow, kOverflowDisplayEnd8,
                                overflow, kOverflowDisplayEnd9) +
                        1;
    t.verticalBlankStart = tenBits(reg(crtc, Crtc::VerticalBlankStart), overflow,
                                   kOverflowBlankStart8, maxScan, kMaxScanBlankStart9);
    t.verticalRetraceStart = tenBits(reg(crtc, Crtc::VerticalRetraceStart), overflow,
                                     kOverflowRetraceStart8, overflow, kOverflowRetraceStart9);
    t.verticalRetraceEnd =
        endAfter(t.verticalRetraceStart, reg(crtc, Crtc::VerticalRetraceEnd) & 0x0F, 4);

    t.clamp();
    return t;
}

CrtcTiming CrtcTiming::fromEgaRegisters(const uint8_t* crtc, uint8_t miscOutput,
                                        uint8_t clockingMode) {
    CrtcTiming t;
    // Clock 0 is the 14.318 MHz of the 200-line modes, clock 1 the enhanced display's 16.257.
    t.dotClockHz = ((miscOutput >> kMiscClockShift) & 3) == 1 ? 16'257'000 : 14'318'180;
    t.dotsPerCharacter = (clockingMode & kClockingEightDots) ? 8 : 9;
    t.horizontalTotal = reg(crtc, Crtc::HorizontalTotal) + 2;
    t.horizontalDisplay = reg(crtc, Crtc::HorizontalDisplayEnd) + 1;
    t.horizontalBlankStart = reg(crtc, Crtc::HorizontalBlankStart);
    t.horizontalBlankEnd =
        endAfter(t.horizontalBlankStart, reg(crtc, Crtc::HorizontalBlankEnd) & 0x1F, 5);
    const uint8_t overflow = static_cast<uint8_t>(reg(crtc, Crtc::Overflow));
    const auto nineBits = [overflow](int low, uint8_t bit8) {
        return low | ((overflow & bit8) ? 0x100 : 0);
    };
    t.verticalTotal = nineBits(reg(crtc, Crtc::VerticalTotal), kOverflowVerticalTotal8) + 1;
    t.verticalDisplay = nineBits(reg(crtc, Crtc::VerticalDisplayEnd), kOverflowDisplayEnd8) + 1;
    t.verticalBlankStart = nineBits(reg(crtc, Crtc::VerticalBlankStart), kOverflowBlankStart8);
    t.verticalRetraceStart =
        nineBits(reg(crtc, Crtc::VerticalRetraceStart), kOverflowRetraceStart8);
    t.verticalRetraceEnd =
        endAfter(t.verticalRetraceStart, reg(crtc, Crtc::VerticalRetraceEnd) & 0x0F, 4);
    t.clamp();
    return t;
}

void CrtcTiming::clamp() {
    if (horizontalTotal < 2) horizontalTotal = 2;
    if (horizontalDisplay > horizontalTotal) horizontalDisplay = horizontalTotal;
    if (horizontalBlankEnd > horizontalTotal) horizontalBlankEnd = horizontalTotal;
    if (verticalTotal < 2) verticalTotal = 2;
    if (verticalDisplay > verticalTotal) verticalDisplay = verticalTotal;
    if (verticalRetraceStart >= verticalTotal) verticalRetraceStart = verticalTotal - 1;
    if (verticalRetraceEnd > verticalTotal) verticalRetraceEnd = verticalTotal;
}

int64_t Beam::dotAt(Nanos t) const {
    if (t <= epoch_) return 0;
    return mulDivFloor(t - epoch_, timing_.dotClockHz, kNsPerSecond);
}

Nanos Beam::timeOfDot(int64_t dot) const {
    return epoch_ + mulDivCeil(dot, kNsPerSecond, timing_.dotClockHz);
}

uint8_t Beam::statusAtDot(int64_t dotInFrame) const {
    const int line = static_cast<int>(dotInFrame / timing_.lineDots());
    const int character =
        static_cast<int>((dotInFrame % timing_.lineDots()) / timing_.dotsPerCharacter);
    uint8_t s = 0;
    if (line >= timing_.verticalRetraceStart && line < timing_.verticalRetraceEnd) {
        s |= kStatusVerticalRetrace;
    }
    if (line >= timing_.verticalDisplay ||
        (character >= timing_.horizontalBlankStart && character < timing_.horizontalBlankEnd)) {
        s |= kStatusDisplayDisabled;
    }
    return s;
}

uint8_t Beam::status(Nanos t) const {
    return statusAtDot(dotAt(t) % timing_.frameDots());
}

int Beam::lineAt(Nanos t) const {
    return static_cast<int>((dotAt(t) % timing_.frameDots()) / timing_.lineDots());
}

std::optional<Nanos> Beam::predict(uint8_t mask, uint8_t value, Nanos from) const {
    mask &= kStatusDisplayDisabled | kStatusVerticalRetrace;
    value &= mask;
    const CrtcTiming& t = timing_;
    const int64_t lineDots = t.lineDots();
    const int64_t frameDots = t.frameDots();
    const int64_t blankStart = int64_t{t.horizontalBlankStart} * t.dotsPerCharacter;
    const int64_t blankEnd = int64_t{t.horizontalBlankEnd} * t.dotsPerCharacter;
    const bool wantRetrace = value & kStatusVerticalRetrace;
    const bool wantBlank = value & kStatusDisplayDisabled;

    // The vertical state is the same on every line between these boundaries, so each band
    // of lines is judged once; within a line only the horizontal blank changes the status.
    std::array<int, 5> bounds = {0, t.verticalDisplay, t.verticalRetraceStart, t.verticalRetraceEnd,
                                 t.verticalTotal};
    std::sort(bounds.begin(), bounds.end());

    const int64_t start = dotAt(from);
    int64_t frameBase = start - start % frameDots;
    int64_t pos = start % frameDots;
    for (int frame = 0; frame < 2; ++frame, frameBase += frameDots, pos = 0) {
        for (size_t i = 0; i + 1 < bounds.size(); ++i) {
            const int first = bounds[i];
            const int end = bounds[i + 1];
            if (first >= end || int64_t{end} * lineDots <= pos) continue;
            const bool retrace = first >= t.verticalRetraceStart && first < t.verticalRetraceEnd;
            const bool verticalBlank = first >= t.verticalDisplay;
            if ((mask & kStatusVerticalRetrace) && retrace != wantRetrace) continue;
            const int64_t bandStart = std::max(pos, int64_t{first} * lineDots);
            if (!(mask & kStatusDisplayDisabled)) return timeOfDot(frameBase + bandStart);
            if (verticalBlank) {
                if (wantBlank) return timeOfDot(frameBase + bandStart);
                continue;
            }
            // Active lines: blank from blankStart to blankEnd of each line. The answer lies in
            // the line of bandStart or, failing that, in the next one.
            for (int64_t lineStart = bandStart - bandStart % lineDots;
                 lineStart < int64_t{end} * lineDots && lineStart <= bandStart + lineDots;
                 lineStart += lineDots) {
                const int64_t at = std::max(bandStart, lineStart) - lineStart;
                if (wantBlank) {
                    if (at < blankEnd && blankStart < blankEnd) {
                        return timeOfDot(frameBase + lineStart + std::max(at, blankStart));
                    }
                } else if (at < blankStart || at >= blankEnd) {
                    return timeOfDot(frameBase + lineStart + at);
                } else if (blankEnd < lineDots) {
                    return timeOfDot(frameBase + lineStart + blankEnd);
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace pc
