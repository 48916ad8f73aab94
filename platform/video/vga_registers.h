#pragma once
// Port numbers, register indexes and register fields of the VGA, by name.

#include <cstdint>

namespace pc::vga {

// ---- Ports -------------------------------------------------------------------------------
constexpr uint16_t kAttributePort = 0x3C0;      // index/data, alternating by flip-flop
constexpr uint16_t kAttributeReadPort = 0x3C1;  //
constexpr uint16_t kMiscOutputWritePort = 0x3C2;
constexpr uint16_t kInputStatus0Port = 0x3C2;  // read
constexpr uint16_t kSequencerIndexPort = 0x3C4;
constexpr uint16_t kSequencerDataPort = 0x3C5;
constexpr uint16_t kPelMaskPort = 0x3C6;
constexpr uint16_t kDacReadIndexPort = 0x3C7;  // write: read index; read: DAC state
constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;
constexpr uint16_t kFeatureReadPort = 0x3CA;
constexpr uint16_t kMiscOutputReadPort = 0x3CC;
constexpr uint16_t kGraphicsIndexPort = 0x3CE;
constexpr uint16_t kGraphicsDataPort = 0x3CF;
constexpr uint16_t kCrtcIndexPort = 0x3D4;
constexpr uint16_t kCrtcDataPort = 0x3D5;
constexpr uint16_t kInputStatus1Port = 0x3DA;
constexpr uint16_t kMonoCrtcIndexPort = 0x3B4;
constexpr uint16_t kMonoCrtcDataPort = 0x3B5;
constexpr uint16_t kMonoInputStatus1Port = 0x3BA;

// Input status 1 bits.
constexpr uint8_t kStatusDisplayDisabled = 0x01;  // blanking: horizontal or vertical
constexpr uint8_t kStatusVerticalRetrace = 0x08;

// ---- Sequencer ---------------------------------------------------------------------------
enum class Seq : uint8_t {
    Reset = 0,
    ClockingMode = 1,
    MapMask = 2,
    CharMapSelect = 3,
    MemoryMode = 4
};
constexpr int kSequencerCount = 5;
constexpr uint8_t kClockingEightDots = 0x01;
constexpr uint8_t kClockingScreenOff = 0x20;
constexpr uint8_t kMemoryModeOddEvenOff = 0x04;
constexpr uint8_t kMemoryModeChain4 = 0x08;

// ---- CRT controller ----------------------------------------------------------------------
enum class Crtc : uint8_t {
    HorizontalTotal = 0x00,
    HorizontalDisplayEnd = 0x01,
    HorizontalBlankStart = 0x02,
    HorizontalBlankEnd = 0x03,
    HorizontalRetraceStart = 0x04,
    HorizontalRetraceEnd = 0x05,
    VerticalTotal = 0x06,
    Overflow = 0x07,
    PresetRowScan = 0x08,
    MaxScanLine = 0x09,
    CursorStart = 0x0A,
    CursorEnd = 0x0B,
    StartAddressHigh = 0x0C,
    StartAddressLow = 0x0D,
    CursorLocationHigh = 0x0E,
    CursorLocationLow = 0x0F,
    VerticalRetraceStart = 0x10,
    VerticalRetraceEnd = 0x11,
    VerticalDisplayEnd = 0x12,
    Offset = 0x13,
    UnderlineLocation = 0x14,
    VerticalBlankStart = 0x15,
    VerticalBlankEnd = 0x16,
    ModeControl = 0x17,
    LineCompare = 0x18,
};
constexpr int kCrtcCount = 0x19;
// Overflow register: bit 8 (and bit 9) of the vertical values.
constexpr uint8_t kOverflowVerticalTotal8 = 0x01;
constexpr uint8_t kOverflowDisplayEnd8 = 0x02;
constexpr uint8_t kOverflowRetraceStart8 = 0x04;
constexpr uint8_t kOverflowBlankStart8 = 0x08;
constexpr uint8_t kOverflowLineCompare8 = 0x10;
constexpr uint8_t kOverflowVerticalTotal9 = 0x20;
constexpr uint8_t kOverflowDisplayEnd9 = 0x40;
constexpr uint8_t kOverflowRetraceStart9 = 0x80;
// Maximum scan line register.
constexpr uint8_t kMaxScanLineMask = 0x1F;
constexpr uint8_t kMaxScanBlankStart9 = 0x20;
constexpr uint8_t kMaxScanLineCompare9 = 0x40;
constexpr uint8_t kMaxScanDoubleScan = 0x80;
constexpr uint8_t kCursorDisable = 0x20;
constexpr uint8_t kHorizontalRetraceEndBlankEnd5 = 0x80;
constexpr uint8_t kUnderlineDoubleword = 0x40;
constexpr uint8_t kModeControlByteMode = 0x40;
constexpr uint8_t kVerticalRetraceEndProtect = 0x80;

// ---- Graphics controller -----------------------------------------------------------------
enum class Gc : uint8_t {
    SetReset = 0,
    EnableSetReset = 1,
    ColourCompare = 2,
    DataRotate = 3,
    ReadMapSelect = 4,
    Mode = 5,
    Misc = 6,
    ColourDontCare = 7,
    BitMask = 8,
};
constexpr int kGraphicsCount = 9;
constexpr uint8_t kMiscGraphics = 0x01;
constexpr uint8_t kMiscMemoryMapShift = 2;  // bits 2-3: A0000 128K, A0000 64K, B0000, B8000
constexpr uint8_t kModeWriteModeMask = 0x03;
constexpr uint8_t kModeReadCompare = 0x08;

// ---- Attribute controller ----------------------------------------------------------------
constexpr int kAttributeCount = 0x15;
constexpr uint8_t kAttributeModeControl = 0x10;
constexpr uint8_t kAttributeOverscan = 0x11;
constexpr uint8_t kAttributePlaneEnable = 0x12;
constexpr uint8_t kAttributePanning = 0x13;
constexpr uint8_t kAttributeColourSelect = 0x14;
constexpr uint8_t kAttributeIndexMask = 0x1F;
constexpr uint8_t kAttributePaletteSource = 0x20;  // set: the display uses the palette
constexpr uint8_t kModeControlGraphics = 0x01;
constexpr uint8_t kModeControlLineGraphics = 0x04;
constexpr uint8_t kModeControlBlink = 0x08;
constexpr uint8_t kModeControl256Colour = 0x40;
constexpr uint8_t kModeControlP54Select = 0x80;

// ---- Miscellaneous output ----------------------------------------------------------------
constexpr uint8_t kMiscColourIo = 0x01;  // CRTC at 3Dx rather than 3Bx
constexpr uint8_t kMiscClockShift = 2;   // bits 2-3: 25.175 MHz, 28.322 MHz

}  // namespace pc::vga
