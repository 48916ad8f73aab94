#pragma once
// A display adapter of the virtual PC: it claims its ports and its part of the address space,
// brings its own video BIOS (interrupt 10h), keeps its own beam timing, and renders frames.
// The VGA, its super VGA relatives, the EGA, the CGA, the MDA and the Hercules card are all
// one of these.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/frame.h"

namespace pc {

// The text screen as a person would read it off the monitor.
struct TextSnapshot {
    int columns = 80;
    int rows = 25;
    std::vector<uint8_t> characters;  // columns * rows, CP437
    std::vector<uint8_t> attributes;  // columns * rows
    int cursorRow = 0;
    int cursorColumn = 0;
    std::array<Rgb, 16> colours{};  // what each of the 16 attribute colours shows as
    bool blinkEnabled = true;       // attribute bit 7 blinks rather than brightens
};

class DisplayAdapter {
  public:
    virtual ~DisplayAdapter() = default;

    // Claims ports and memory, installs the video BIOS and sets the start-up text mode.
    virtual void powerOn() = 0;
    // Renders what the monitor shows now, at the mode's native size.
    virtual void render(Frame& frame) = 0;
    // Side-effect-free reads for dumps and tests.
    virtual uint8_t peekMemory(uint32_t linear) = 0;
    // The card's video memory for a dump: on a VGA the 64 KiB at A000h as the CPU reads them
    // in mode 13h, whatever mode is set now; on every other card all of it in linear order.
    virtual std::vector<uint8_t> vramDump() = 0;
    // The four 64 KiB planes one after another, plane 0 first; empty on cards without planes.
    virtual std::vector<uint8_t> planesDump() { return {}; }
    // The DAC's 256 entries of three 6-bit components; zeros on cards without a DAC.
    virtual std::array<uint8_t, 768> dacSnapshot() const { return {}; }
    // The text screen, or nothing while a graphics mode is shown.
    virtual std::optional<TextSnapshot> textSnapshot() = 0;
};

}  // namespace pc
