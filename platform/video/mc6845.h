#pragma once
// The Motorola 6845 CRT controller of the CGA, the MDA and the Hercules card: eighteen
// registers behind an index port and a data port, counting character clocks across a line and
// character rows down the frame. The card around it supplies the dot clock and the dots in a
// character clock; together they give the beam's timing.

#include <array>
#include <cstdint>

#include "video/crtc_timing.h"

namespace pc {

class Mc6845 {
  public:
    enum Register : uint8_t {
        kHorizontalTotal = 0,
        kHorizontalDisplayed = 1,
        kHorizontalSyncPosition = 2,
        kSyncWidth = 3,
        kVerticalTotal = 4,
        kVerticalTotalAdjust = 5,
        kVerticalDisplayed = 6,
        kVerticalSyncPosition = 7,
        kInterlaceMode = 8,
        kMaxScanLine = 9,
        kCursorStart = 10,
        kCursorEnd = 11,
        kStartAddressHigh = 12,
        kStartAddressLow = 13,
        kCursorHigh = 14,
        kCursorLow = 15,
        kLightPenHigh = 16,
        kLightPenLow = 17,
    };
    static constexpr int kRegisterCount = 18;
    // The vertical sync pulse lasts a fixed 16 scan lines.
    static constexpr int kVerticalSyncLines = 16;
    // The chip puts out 14 memory address bits.
    static constexpr uint32_t kAddressMask = 0x3FFF;

    // The index port. The chip's address register has five bits; 18-31 select nothing.
    void selectRegister(uint8_t index) { index_ = index & 0x1F; }
    // The data port. Writes to R0-R15 land (light pen registers are read-only); returns
    // the register written, or -1 when the write went nowhere.
    int write(uint8_t value);
    uint8_t read() const;

    uint8_t reg(Register r) const { return registers_[r]; }
    // Stores a register as the chip holds it, unused high bits cleared.
    void set(Register r, uint8_t value);

    int scanLinesPerRow() const { return (registers_[kMaxScanLine] & 0x1F) + 1; }
    uint16_t startAddress() const {
        return static_cast<uint16_t>((registers_[kStartAddressHigh] << 8) |
                                     registers_[kStartAddressLow]);
    }
    uint16_t cursorAddress() const {
        return static_cast<uint16_t>((registers_[kCursorHigh] << 8) | registers_[kCursorLow]);
    }
    // Whether the cursor covers scan line `rowScan` of its cell, ignoring blinking. A start
    // line past the end line wraps round the cell, showing the cursor in two pieces.
    bool cursorOnLine(int rowScan) const;
    // Blink mode 01 in R10 turns the cursor off.
    bool cursorEnabled() const { return (registers_[kCursorStart] & 0x60) != 0x20; }

    // The beam's timing for the registers as they stand: the horizontal total is R0+1
    // character clocks, R1 of them displayed and the rest blanked; a frame is (R4+1) rows of
    // R9+1 scan lines plus R5 lines, R6 rows displayed, the vertical sync from row R7. Values
    // that could stall or reverse the beam are clamped.
    CrtcTiming timing(int64_t dotClockHz, int dotsPerCharacter) const;
    // The horizontal sync pulse in character clocks [start, end) of each line: from R2 for the
    // low four bits of R3 (0 meaning 16), kept inside the line so that it always happens.
    int horizontalSyncStart() const;
    int horizontalSyncEnd() const;

  private:
    std::array<uint8_t, kRegisterCount> registers_{};
    uint8_t index_ = 0;
};

}  // namespace pc
