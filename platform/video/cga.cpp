#include "video/cga.h"

#include <algorithm>

#include "core/machine.h"
#include "video/text_glyphs.h"
#include "video/video_bios.h"

namespace pc {

namespace {

constexpr uint8_t kStatusDisplayOff = 0x01;  // not showing pixels: either retrace
constexpr uint8_t kStatusVerticalRetrace = 0x08;
constexpr uint8_t kStatusBits = kStatusDisplayOff | kStatusVerticalRetrace;

// The card decodes 3D0h-3D7h as four copies of the 6845's index and data ports.
constexpr uint16_t kCrtcFirstPort = 0x3D0;
constexpr uint16_t kCrtcLastPort = 0x3D7;

constexpr uint32_t kAddressMask = Cga::kMemoryBytes - 1;
// In graphics modes the 6845's row address bit 0 picks the upper 8 KiB: even lines come from
// the lower half, odd lines from the upper.
constexpr uint32_t kOddLineBank = 0x2000;

}  // namespace

Rgb rgbiColour(int colour) {
    const auto level = [colour](int bit) {
        return static_cast<uint8_t>(((colour & bit) ? 0xAA : 0) + ((colour & 8) ? 0x55 : 0));
    };
    Rgb c{level(4), level(2), level(1)};
    if (colour == 6) c.g = 0x55;  // the monitor shows dark yellow as brown
    return c;
}

Cga::Cga(Machine& machine) : VideoCard(machine), vram_(kMemoryBytes, 0) {}

Cga::~Cga() = default;

void Cga::powerOn() {
    PortBus& ports = machine_.ports();
    ports.claim(kCrtcFirstPort, kCrtcLastPort, this);
    ports.claim(kModeControlPort, kStatusPort, this);
    // Nothing answers below the card's memory, nor where an EGA or VGA keeps its ROM.
    Memory& memory = machine_.memory();
    memory.mapOpenBus(0xA0000, kMemoryBegin);
    memory.mapDevice(kMemoryBegin, kMemoryEnd, this);
    memory.mapOpenBus(0xC0000, 0xC8000);
    bios_ = installCgaBios(machine_, *this);
}

// ---- Memory ------------------------------------------------------------------------------

uint8_t Cga::memRead(uint32_t linear) {
    return peekMemory(linear);
}

void Cga::memWrite(uint32_t linear, uint8_t value) {
    if (linear < kMemoryBegin || linear >= kMemoryEnd) return;
    touched();
    vram_[linear & kAddressMask] = value;
}

uint8_t Cga::peekMemory(uint32_t linear) {
    if (linear < kMemoryBegin || linear >= kMemoryEnd) return 0xFF;
    return vram_[linear & kAddressMask];
}

void Cga::clearMemory(uint16_t word) {
    for (size_t i = 0; i + 1 < vram_.size(); i += 2) {
        vram_[i] = static_cast<uint8_t>(word);
        vram_[i + 1] = static_cast<uint8_t>(word >> 8);
    }
}

// ---- Ports -------------------------------------------------------------------------------

uint8_t Cga::portRead(uint16_t port) {
    if (port >= kCrtcFirstPort && port <= kCrtcLastPort) {
        // The 6845's index register cannot be read back: nothing drives the bus.
        return (port & 1) ? crtc_.read() : 0xFF;
    }
    if (port == kStatusPort) return beam().status(machine_.now()) & kStatusBits;
    return 0xFF;  // mode control and colour select are write-only
}

void Cga::portWrite(uint16_t port, uint8_t value) {
    if (port >= kCrtcFirstPort && port <= kCrtcLastPort) {
        if (!(port & 1)) {
            crtc_.selectRegister(value);
            return;
        }
        touched();
        const int r = crtc_.write(value);
        if (r >= 0 && r <= Mc6845::kMaxScanLine) timingChanged();
        return;
    }
    switch (port) {
        case kModeControlPort:
            touched();
            modeControl_ = value;
            timingChanged();  // bit 0 sets the character clock
            return;
        case kColourSelectPort:
            touched();
            colourSelect_ = value;
            return;
        default:
            return;
    }
}

std::optional<Nanos> Cga::predictPortMatch(uint16_t port, uint8_t mask, uint8_t value, Nanos from) {
    if (port != kStatusPort) return std::nullopt;
    // The other bits always read 0: a wait for one of them set never ends.
    if (value & mask & ~kStatusBits) return std::nullopt;
    return beam().predict(mask & kStatusBits, value & kStatusBits, from);
}

// ---- Timing ------------------------------------------------------------------------------

void Cga::timingChanged() {
    const int dots = (modeControl_ & kModeHighResText) ? 8 : 16;
    const Nanos epoch = beam().epoch();
    setTiming(crtc_.timing(kDotClockHz, dots));
    // A new timing restarts the frame, and the 6845 loads the start address at its top.
    if (beam().epoch() != epoch) latchedStart_ = crtc_.startAddress();
}

void Cga::retraceStarted() {
    latchedStart_ = crtc_.startAddress();
}

// ---- Frames ------------------------------------------------------------------------------

void Cga::render(Frame& frame) {
    for (int c = 0; c < 16; ++c) frame.palette[c] = rgbiColour(c);
    frame.displayAspectW = 4;
    frame.displayAspectH = 3;
    if (graphicsMode()) {
        renderGraphics(frame);
    } else {
        renderText(frame);
    }
    if (!(modeControl_ & kModeVideoEnable)) std::fill(frame.pixels.begin(), frame.pixels.end(), 0);
}

void Cga::renderText(Frame& frame) {
    // Every character is 8 dots wide in the frame; 40-column text is 320 wide, as the monitor
    // stretches it over the same picture.
    const CrtcTiming& timing = beam().timing();
    const int columns = timing.horizontalDisplay;
    const int rowLines = crtc_.scanLinesPerRow();
    frame.width = std::max(1, columns * 8);
    frame.height = std::max(1, timing.verticalDisplay);
    frame.pixels.assign(static_cast<size_t>(frame.width) * frame.height, 0);

    const bool blinkEnabled = modeControl_ & kModeBlink;
    const bool blinkVisible = (frameCounter() / kAttributeBlinkFrames) % 2 == 0;
    const bool cursorVisible =
        crtc_.cursorEnabled() && (frameCounter() / kCursorBlinkFrames) % 2 == 0;
    const uint32_t cursorAt = crtc_.cursorAddress() & kAddressMask;
    const uint32_t pitch = crtc_.reg(Mc6845::kHorizontalDisplayed);
    for (int y = 0; y < timing.verticalDisplay; ++y) {
        const int rowScan = y % rowLines;
        const uint32_t rowStart = latchedStart_ + static_cast<uint32_t>(y / rowLines) * pitch;
        const bool cursorLine = cursorVisible && crtc_.cursorOnLine(rowScan);
        uint8_t* out = &frame.pixels[static_cast<size_t>(y) * frame.width];
        for (int col = 0; col < columns; ++col) {
            const uint32_t address = (rowStart + static_cast<uint32_t>(col)) & kAddressMask;
            const uint8_t ch = vram_[(address * 2) & kAddressMask];
            const uint8_t attr = vram_[(address * 2 + 1) & kAddressMask];
            uint8_t fg = attr & 0x0F;
            const uint8_t bg = (attr >> 4) & (blinkEnabled ? 0x07 : 0x0F);
            if (blinkEnabled && (attr & 0x80) && !blinkVisible) fg = bg;
            // The character ROM holds 8 lines a glyph; taller cells show blank lines below.
            uint16_t bits = glyphDots(ch, rowScan, 8, false);
            if (cursorLine && address == cursorAt) bits = 0x1FF;
            for (int d = 0; d < 8; ++d) out[col * 8 + d] = ((bits >> (8 - d)) & 1) ? fg : bg;
        }
    }
}

void Cga::renderGraphics(Frame& frame) {
    // Each character clock fetches two bytes: 16 pixels of one bit, or 8 of two bits.
    const bool highRes = modeControl_ & kModeHighResGraphics;
    const int pixelsPerByte = highRes ? 8 : 4;
    const CrtcTiming& timing = beam().timing();
    const int columns = timing.horizontalDisplay;
    const int rowLines = crtc_.scanLinesPerRow();
    frame.width = std::max(1, columns * 2 * pixelsPerByte);
    frame.height = std::max(1, timing.verticalDisplay);
    frame.pixels.assign(static_cast<size_t>(frame.width) * frame.height, 0);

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
        const int set = (modeControl_ & kModeMonoBurst)          ? 2
                        : (colourSelect_ & kColourSelectPalette) ? 1
                                                                 : 0;
        const uint8_t bright = (colourSelect_ & kColourSelectIntensity) ? 8 : 0;
        colours[0] = colourSelect_ & 0x0F;
        for (int i = 0; i < 3; ++i)
            colours[i + 1] = static_cast<uint8_t>(kPalettes[set][i] | bright);
    }
    const uint32_t pitch = crtc_.reg(Mc6845::kHorizontalDisplayed);
    for (int y = 0; y < timing.verticalDisplay; ++y) {
        const uint32_t rowStart = latchedStart_ + static_cast<uint32_t>(y / rowLines) * pitch;
        const uint32_t bank = ((y % rowLines) & 1) ? kOddLineBank : 0;
        uint8_t* out = &frame.pixels[static_cast<size_t>(y) * frame.width];
        for (int i = 0; i < columns * 2; ++i) {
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

std::optional<TextSnapshot> Cga::textSnapshot() {
    if (graphicsMode()) return std::nullopt;
    const CrtcTiming& timing = beam().timing();
    TextSnapshot snap;
    snap.columns = timing.horizontalDisplay;
    snap.rows = timing.verticalDisplay / crtc_.scanLinesPerRow();
    const uint32_t pitch = std::max<uint32_t>(1, crtc_.reg(Mc6845::kHorizontalDisplayed));
    const uint32_t start = crtc_.startAddress();
    snap.characters.resize(static_cast<size_t>(snap.columns) * snap.rows);
    snap.attributes.resize(snap.characters.size());
    for (int r = 0; r < snap.rows; ++r) {
        for (int c = 0; c < snap.columns; ++c) {
            const uint32_t address = (start + r * pitch + static_cast<uint32_t>(c)) * 2;
            const size_t i = static_cast<size_t>(r) * snap.columns + c;
            snap.characters[i] = vram_[address & kAddressMask];
            snap.attributes[i] = vram_[(address + 1) & kAddressMask];
        }
    }
    const uint32_t rel = (crtc_.cursorAddress() - start) & (kAddressMask >> 1);
    snap.cursorRow = static_cast<int>(rel / pitch);
    snap.cursorColumn = static_cast<int>(rel % pitch);
    for (int c = 0; c < 16; ++c) snap.colours[c] = rgbiColour(c);
    snap.blinkEnabled = modeControl_ & kModeBlink;
    return snap;
}

}  // namespace pc
