#pragma once
// The register sets and default colours of the BIOS modes the VGA offers.

#include <array>
#include <cstdint>
#include <optional>

#include "video/vga_registers.h"

namespace pc {

// The colours a mode set loads into the DAC.
enum class ModeColours { Ega64, Mono, Vga256 };

struct VgaModeTable {
    uint8_t mode = 0;
    int columns = 80;
    int rows = 25;
    int characterHeight = 16;
    uint16_t pageSize = 0x1000;
    uint32_t memoryBase = 0xB8000;  // where the BIOS writes this mode's memory
    bool text = true;
    bool banked = false;  // a chipset's packed 256-colour mode with 64 KiB banks
    ModeColours colours = ModeColours::Ega64;
    uint8_t miscOutput = 0;
    std::array<uint8_t, vga::kSequencerCount> sequencer{};
    std::array<uint8_t, vga::kCrtcCount> crtc{};
    std::array<uint8_t, vga::kGraphicsCount> graphics{};
    std::array<uint8_t, vga::kAttributeCount> attribute{};
};

struct VgaModel;

// The table for a BIOS mode number, if that card's BIOS offers the mode.
const VgaModeTable* findVgaMode(uint8_t mode, const VgaModel& model);

using DacTable = std::array<uint8_t, 768>;
// The colours the BIOS loads into the DAC on a mode set.
DacTable defaultDacForTextModes();   // the 64-colour EGA palette in entries 0-63
DacTable defaultDacFor256Colours();  // 16 CGA colours, grey ramp, hue table, black
DacTable defaultDacForMonoText();    // video bit (08h) and intensity bit (10h) as greys
DacTable defaultDac(ModeColours colours);

}  // namespace pc
