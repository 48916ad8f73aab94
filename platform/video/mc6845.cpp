#include "video/mc6845.h"

#include <algorithm>

namespace pc {

namespace {

// The bits each register has on the chip; the rest read back as 0.
constexpr std::array<uint8_t, Mc6845::kRegisterCount> kRegisterBits = {
    0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x1F, 0x7F, 0x7F, 0x03,
    0x1F, 0x7F, 0x1F, 0x3F, 0xFF, 0x3F, 0xFF, 0x3F, 0xFF,
};

// First register the chip reads back. R0-R11 are write-only. References disagree on R12/R13:
// the Motorola chip cannot read them, the Hitachi and later 6845s can; programs that read the
// start address back expect the latter.
constexpr int kFirstReadable = Mc6845::kStartAddressHigh;

}  // namespace

void Mc6845::set(Register r, uint8_t value) {
    registers_[r] = value & kRegisterBits[r];
}

int Mc6845::write(uint8_t value) {
    if (index_ >= kLightPenHigh) return -1;
    set(static_cast<Register>(index_), value);
    return index_;
}

uint8_t Mc6845::read() const {
    // Reads of write-only or missing registers give 00h here; with nothing driving the data
    // bus some cards may show FFh instead.
    if (index_ < kFirstReadable || index_ >= kRegisterCount) return 0x00;
    return registers_[index_];
}

bool Mc6845::cursorOnLine(int rowScan) const {
    const int start = registers_[kCursorStart] & 0x1F;
    const int end = registers_[kCursorEnd] & 0x1F;
    if (start <= end) return rowScan >= start && rowScan <= end;
    return rowScan >= start || rowScan <= end;
}

int Mc6845::horizontalSyncStart() const {
    const int total = std::max(2, registers_[kHorizontalTotal] + 1);
    return std::min<int>(registers_[kHorizontalSyncPosition], total - 1);
}

int Mc6845::horizontalSyncEnd() const {
    const int total = std::max(2, registers_[kHorizontalTotal] + 1);
    const int start = horizontalSyncStart();
    const int width = (registers_[kSyncWidth] & 0x0F) == 0 ? 16 : registers_[kSyncWidth] & 0x0F;
    // A pulse over the whole line would never end; one character clock stays outside it.
    return std::min({start + width, total, start + total - 1});
}

CrtcTiming Mc6845::timing(int64_t dotClockHz, int dotsPerCharacter) const {
    CrtcTiming t;
    t.dotClockHz = dotClockHz;
    t.dotsPerCharacter = dotsPerCharacter;
    t.horizontalTotal = registers_[kHorizontalTotal] + 1;
    // Display enable ends after R1 characters; a line shorter than that never blanks.
    t.horizontalDisplay = std::min<int>(registers_[kHorizontalDisplayed], t.horizontalTotal);
    t.horizontalBlankStart = t.horizontalDisplay;
    t.horizontalBlankEnd = t.horizontalTotal;
    const int rowLines = scanLinesPerRow();
    t.verticalTotal =
        (registers_[kVerticalTotal] + 1) * rowLines + registers_[kVerticalTotalAdjust];
    t.verticalDisplay = registers_[kVerticalDisplayed] * rowLines;
    t.verticalBlankStart = t.verticalDisplay;
    t.verticalRetraceStart = registers_[kVerticalSyncPosition] * rowLines;
    t.verticalRetraceEnd = t.verticalRetraceStart + kVerticalSyncLines;
    // A sync row past the total would never come; the clamp keeps one retrace a frame so that
    // frames, and programs waiting for them, go on. Nor may the sync fill the whole frame.
    t.clamp();
    if (t.verticalRetraceStart == 0 && t.verticalRetraceEnd >= t.verticalTotal) {
        t.verticalRetraceEnd = t.verticalTotal - 1;
    }
    return t;
}

}  // namespace pc
