#include "video/cga.h"

#include <array>

#include "core/machine.h"
#include "video/video_bios.h"

namespace pc {

namespace {

constexpr uint8_t kStatusDisplayOff = 0x01;  // not showing pixels: either retrace
constexpr uint8_t kStatusVerticalRetrace = 0x08;
constexpr uint8_t kStatusBits = kStatusDisplayOff | kStatusVerticalRetrace;

constexpr uint32_t kAddressMask = Cga::kMemoryBytes - 1;
// In graphics modes the 6845's row address bit 0 picks the upper 8 KiB: even lines come from
// the lower half, odd lines from the upper.
constexpr uint32_t kOddLineBank = 0x2000;

// Every character is 8 dots wide in the frame, from the 8-line character ROM; 40-column text is
// 320 wide, as the monitor stretches it over the same picture. Text may use all 16 KiB.
constexpr Mc6845Card::TextFormat kText = {.frameDots = 8,
                                          .glyphHeight = 8,
                                          .lineGraphics = false,
                                          .underlineScan = -1,
                                          .memoryBytes = Cga::kMemoryBytes};

}  // namespace

Rgb rgbiColour(int colour) {
    const auto level = [colour](int bit) {
        return static_cast<uint8_t>(((colour & bit) ? 0xAA : 0) + ((colour & 8) ? 0x55 : 0));
    };
    Rgb c{level(4), level(2), level(1)};
    if (colour == 6) c.g = 0x55;  // the monitor shows dark yellow as brown
    return c;
}

Cga::Cga(Machine& machine) : Mc6845Card(machine, kFirstPort, kMemoryBytes, kText) {}

Cga::~Cga() = default;

void Cga::powerOn() {
    claimPorts();
    machine_.ports().claim(kColourSelectPort, kColourSelectPort, this);
    // Nothing answers below the card's memory, nor where an EGA or VGA keeps its ROM.
    Memory& memory = machine_.memory();
    memory.mapOpenBus(0xA0000, kMemoryBegin);
    memory.mapDevice(kMemoryBegin, kMemoryEnd, this);
    memory.mapOpenBus(0xC0000, 0xC8000);
    bios_ = installCgaBios(machine_, *this);
}

int64_t Cga::offsetOf(uint32_t linear) const {
    if (linear < kMemoryBegin || linear >= kMemoryEnd) return -1;
    return linear & kAddressMask;
}

// ---- Ports -------------------------------------------------------------------------------

uint8_t Cga::statusRead() {
    return beam().status(machine_.now()) & kStatusBits;
}

std::optional<Nanos> Cga::predictStatus(uint8_t mask, uint8_t value, Nanos from) {
    // The other bits always read 0: a wait for one of them set never ends.
    if (value & mask & ~kStatusBits) return std::nullopt;
    return beam().predict(mask & kStatusBits, value & kStatusBits, from);
}

void Cga::otherPortWrite(uint16_t port, uint8_t value) {
    if (port != kColourSelectPort) return;
    touched();
    colourSelect_ = value;
}

Mc6845Card::CharacterClock Cga::characterClock() const {
    return {kDotClockHz, (modeControl() & kModeHighResText) ? 8 : 16};
}

// ---- Frames ------------------------------------------------------------------------------

void Cga::fillPalette(Frame& frame) const {
    for (int c = 0; c < 16; ++c) frame.palette[c] = rgbiColour(c);
}

Rgb Cga::attributeColour(int colour) const {
    return rgbiColour(colour);
}

Mc6845Card::CellLook Cga::cellLook(uint8_t attribute, bool blinkEnabled) const {
    // The low nibble is the foreground; with blinking on, bit 7 blinks it and the background
    // has only colours 0-7.
    CellLook look;
    look.fg = attribute & 0x0F;
    look.bg = (attribute >> 4) & (blinkEnabled ? 0x07 : 0x0F);
    look.blinks = blinkEnabled && (attribute & 0x80);
    return look;
}

void Cga::renderGraphics(Frame& frame) {
    // Each character clock fetches two bytes: 16 pixels of one bit, or 8 of two bits.
    const bool highRes = modeControl() & kModeHighResGraphics;
    const int pixelsPerByte = highRes ? 8 : 4;
    clearFrame(frame, 2 * pixelsPerByte);

    // 640 dots: lit pixels in the colour select's colour on black. 320 dots: the background
    // from the colour select, then one of three sets of three colours.
    static constexpr uint8_t kPalettes[3][3] = {
        {2, 4, 6},  // green, red, brown
        {3, 5, 7},  // cyan, magenta, white
        {3, 4, 7},  // cyan, red, white: colour burst off on an RGB monitor
    };
    std::array<uint8_t, 4> colours{};
    if (highRes) {
        colours[1] = colourSelect_ & 0x0F;
    } else {
        const int set = (modeControl() & kModeMonoBurst)         ? 2
                        : (colourSelect_ & kColourSelectPalette) ? 1
                                                                 : 0;
        const uint8_t bright = (colourSelect_ & kColourSelectIntensity) ? 8 : 0;
        colours[0] = colourSelect_ & 0x0F;
        for (int i = 0; i < 3; ++i)
            colours[i + 1] = static_cast<uint8_t>(kPalettes[set][i] | bright);
    }
    const CrtcTiming& timing = beam().timing();
    const int rowLines = crtc_.scanLinesPerRow();
    for (int y = 0; y < timing.verticalDisplay; ++y) {
        const uint32_t rowStart = lineAddress(y);
        const uint32_t bank = ((y % rowLines) & 1) ? kOddLineBank : 0;
        uint8_t* out = &frame.pixels[static_cast<size_t>(y) * frame.width];
        for (int i = 0; i < timing.horizontalDisplay * 2; ++i) {
            const uint32_t byteAddress =
                ((rowStart * 2 + static_cast<uint32_t>(i)) & (kOddLineBank - 1)) | bank;
            const uint8_t byte = vram_[byteAddress];
            for (int p = 0; p < pixelsPerByte; ++p) {
                const int value = highRes ? (byte >> (7 - p)) & 1 : (byte >> (6 - 2 * p)) & 3;
                out[i * pixelsPerByte + p] = colours[value];
            }
        }
    }
}

}  // namespace pc
