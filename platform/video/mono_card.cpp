#include "video/mono_card.h"

#include <algorithm>

#include "core/machine.h"
#include "video/text_glyphs.h"
#include "video/video_bios.h"

namespace pc {

namespace {

// The card decodes 3B0h-3B7h as four copies of the 6845's index and data ports.
constexpr uint16_t kCrtcFirstPort = 0x3B0;
constexpr uint16_t kCrtcLastPort = 0x3B7;

// The 5151 monitor's P39 phosphor (chromaticity x 0.22, y 0.70) lies outside sRGB; brought
// into it, it is pure green. Bright is full drive, normal two thirds of it.
constexpr Rgb kPhosphor[3] = {{0x00, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0x00, 0xFF, 0x00}};

// The text cell: 9 dots wide from the 8x14 font; the underline is wired to its last line.
constexpr int kCellHeight = 14;
constexpr int kUnderlineScan = 13;
// Text memory repeats every 4 KiB, the MDA's whole memory.
constexpr uint32_t kTextMask = MonoCard::kMdaMemoryBytes - 1;
// In graphics the 6845's row address bits 0-1 pick one of four 8 KiB banks.
constexpr uint32_t kBankBytes = 0x2000;

// What an attribute shows on the MDA: only four kinds of cell exist. Foreground 0 is
// invisible, except on background 7 where it is reverse video; everything else is the
// foreground on black, underlined for foreground 1 on background 0.
struct MonoCell {
    uint8_t fg = MonoCard::kBlack;
    uint8_t bg = MonoCard::kBlack;
    bool underline = false;
    bool blinks = false;
};

MonoCell decodeAttribute(uint8_t attr, bool blinkEnabled) {
    const int fg = attr & 0x07;
    const int bg = (attr >> 4) & 0x07;
    const bool bit7 = attr & 0x80;
    MonoCell cell;
    if (fg == 0) {
        if (bg != 7) return cell;  // 00h, 08h, 80h, 88h and the like: nothing shows
        // With blinking off, bit 7 brightens the background instead.
        cell.bg = (!blinkEnabled && bit7) ? MonoCard::kBright : MonoCard::kNormal;
    } else {
        cell.fg = (attr & 0x08) ? MonoCard::kBright : MonoCard::kNormal;
        cell.underline = fg == 1 && bg == 0;
    }
    cell.blinks = blinkEnabled && bit7;
    return cell;
}

// The attribute a reader of the text snapshot sees for a cell: one whose colours in the
// snapshot's table (0 and 8 black, 1-7 normal, 9-15 bright) are the shades the cell shows.
uint8_t snapshotAttribute(const MonoCell& cell) {
    static constexpr uint8_t kForeground[3] = {0x00, 0x07, 0x0F};
    static constexpr uint8_t kBackground[3] = {0x00, 0x70, 0xF0};
    uint8_t attr = static_cast<uint8_t>(kForeground[cell.fg] | kBackground[cell.bg]);
    if (cell.underline) attr = static_cast<uint8_t>(attr & ~0x06);  // 07h to 01h, 0Fh to 09h
    if (cell.blinks) attr |= 0x80;
    return attr;
}

}  // namespace

MonoCard::MonoCard(Machine& machine, bool hercules)
    : VideoCard(machine),
      hercules_(hercules),
      vram_(hercules ? kHerculesMemoryBytes : kMdaMemoryBytes, 0) {}

MonoCard::~MonoCard() = default;

void MonoCard::powerOn() {
    PortBus& ports = machine_.ports();
    ports.claim(kCrtcFirstPort, kCrtcLastPort, this);
    ports.claim(kModeControlPort, kModeControlPort, this);
    ports.claim(kStatusPort, kStatusPort, this);
    if (hercules_) ports.claim(kConfigPort, kConfigPort, this);
    // Nothing answers outside the card's pages, nor where an EGA or VGA keeps its ROM. The
    // Hercules card decodes page 1 itself, as its switch allows.
    Memory& memory = machine_.memory();
    memory.mapOpenBus(0xA0000, kPage0);
    memory.mapDevice(kPage0, kPage1, this);
    if (hercules_) {
        memory.mapDevice(kPage1, kPage1 + kPageBytes, this);
    } else {
        memory.mapOpenBus(kPage1, kPage1 + kPageBytes);
    }
    memory.mapOpenBus(0xC0000, 0xC8000);
    bios_ = installMonoBios(machine_, *this);
}

// ---- Memory ------------------------------------------------------------------------------

int64_t MonoCard::offsetOf(uint32_t linear) const {
    if (linear >= kPage0 && linear < kPage1) return linear & (vram_.size() - 1) & (kPageBytes - 1);
    if (linear >= kPage1 && linear < kPage1 + kPageBytes && page1Enabled())
        return kPageBytes + (linear & (kPageBytes - 1));
    return -1;
}

uint8_t MonoCard::peekMemory(uint32_t linear) {
    const int64_t offset = offsetOf(linear);
    return offset < 0 ? 0xFF : vram_[static_cast<size_t>(offset)];
}

void MonoCard::memWrite(uint32_t linear, uint8_t value) {
    const int64_t offset = offsetOf(linear);
    if (offset < 0) return;
    touched();
    vram_[static_cast<size_t>(offset)] = value;
}

void MonoCard::clearMemory(uint16_t word, uint32_t bytes) {
    bytes = std::min<uint32_t>(bytes, static_cast<uint32_t>(vram_.size()));
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
        vram_[i] = static_cast<uint8_t>(word);
        vram_[i + 1] = static_cast<uint8_t>(word >> 8);
    }
}

uint32_t MonoCard::textCell(uint32_t ma) const {
    return (page1Shown() ? kPageBytes : 0) + ((ma * 2) & kTextMask);
}

// ---- Ports -------------------------------------------------------------------------------

uint8_t MonoCard::portRead(uint16_t port) {
    if (port >= kCrtcFirstPort && port <= kCrtcLastPort) {
        // The 6845's index register cannot be read back: nothing drives the bus.
        return (port & 1) ? crtc_.read() : 0xFF;
    }
    if (port != kStatusPort) return 0xFF;  // mode control and the switch are write-only
    const uint8_t s = statusBeam_.status(machine_.now());
    uint8_t value = s & kStatusHorizontalSync;
    if (hercules_ && (s & 0x08)) value |= kStatusVerticalSync;
    return value;
}

void MonoCard::portWrite(uint16_t port, uint8_t value) {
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
            timingChanged();  // graphics count 16 dots a character clock, text 9
            return;
        case kConfigPort:
            touched();
            config_ = value;
            timingChanged();
            return;
        default:
            return;
    }
}

std::optional<Nanos> MonoCard::predictPortMatch(uint16_t port, uint8_t mask, uint8_t value,
                                                Nanos from) {
    if (port != kStatusPort) return std::nullopt;
    const uint8_t changing =
        hercules_ ? kStatusHorizontalSync | kStatusVerticalSync : kStatusHorizontalSync;
    // Every other bit always reads 0: a wait for one of them set never ends.
    if (value & mask & ~changing) return std::nullopt;
    // The status beam keeps the vertical sync in bit 3.
    const auto toBeam = [](uint8_t bits) {
        return static_cast<uint8_t>((bits & kStatusHorizontalSync) |
                                    ((bits & kStatusVerticalSync) ? 0x08 : 0));
    };
    return statusBeam_.predict(toBeam(mask & changing), toBeam(value & changing), from);
}

// ---- Timing ------------------------------------------------------------------------------

void MonoCard::timingChanged() {
    const int dots = graphicsShown() ? 16 : 9;
    const Nanos epoch = beam().epoch();
    setTiming(crtc_.timing(hercules_ ? kHerculesDotClockHz : kMdaDotClockHz, dots));
    // A new timing restarts the frame, and the 6845 loads the start address at its top.
    if (beam().epoch() != epoch) latchedStart_ = crtc_.startAddress();
    CrtcTiming status = beam().timing();
    status.horizontalBlankStart = crtc_.horizontalSyncStart();
    status.horizontalBlankEnd = crtc_.horizontalSyncEnd();
    status.verticalDisplay = status.verticalTotal;  // the horizontal sync runs on every line
    statusBeam_ = Beam(status, beam().epoch());
}

void MonoCard::retraceStarted() {
    latchedStart_ = crtc_.startAddress();
}

// ---- Frames ------------------------------------------------------------------------------

void MonoCard::render(Frame& frame) {
    frame.palette.fill(Rgb{});
    for (int i = 0; i < 3; ++i) frame.palette[i] = kPhosphor[i];
    frame.displayAspectW = 4;
    frame.displayAspectH = 3;
    if (graphicsShown()) {
        renderGraphics(frame);
    } else {
        renderText(frame);
    }
    if (!(modeControl_ & kModeVideoEnable)) {
        std::fill(frame.pixels.begin(), frame.pixels.end(), kBlack);
    }
}

void MonoCard::renderText(Frame& frame) {
    const CrtcTiming& timing = beam().timing();
    const int columns = timing.horizontalDisplay;
    const int rowLines = crtc_.scanLinesPerRow();
    frame.width = std::max(1, columns * 9);
    frame.height = std::max(1, timing.verticalDisplay);
    frame.pixels.assign(static_cast<size_t>(frame.width) * frame.height, kBlack);

    const bool blinkEnabled = modeControl_ & kModeBlink;
    const bool blinkVisible = (frameCounter() / kAttributeBlinkFrames) % 2 == 0;
    const bool cursorVisible =
        crtc_.cursorEnabled() && (frameCounter() / kCursorBlinkFrames) % 2 == 0;
    const uint32_t cursorAt = crtc_.cursorAddress();
    const uint32_t pitch = crtc_.reg(Mc6845::kHorizontalDisplayed);
    for (int y = 0; y < timing.verticalDisplay; ++y) {
        const int rowScan = y % rowLines;
        const uint32_t rowStart = latchedStart_ + static_cast<uint32_t>(y / rowLines) * pitch;
        const bool cursorLine = cursorVisible && crtc_.cursorOnLine(rowScan);
        uint8_t* out = &frame.pixels[static_cast<size_t>(y) * frame.width];
        for (int col = 0; col < columns; ++col) {
            const uint32_t ma = (rowStart + static_cast<uint32_t>(col)) & 0x3FFF;
            const uint32_t cell = textCell(ma);
            const MonoCell look = decodeAttribute(vram_[cell + 1], blinkEnabled);
            uint16_t bits = glyphDots(vram_[cell], rowScan, kCellHeight, true);
            if (look.underline && rowScan == kUnderlineScan) bits = 0x1FF;
            if (cursorLine && ma == cursorAt) bits = 0x1FF;
            const uint8_t fg = (look.blinks && !blinkVisible) ? look.bg : look.fg;
            for (int d = 0; d < 9; ++d) out[col * 9 + d] = ((bits >> (8 - d)) & 1) ? fg : look.bg;
        }
    }
}

void MonoCard::renderGraphics(Frame& frame) {
    // Each character clock fetches two bytes: 16 pixels, most significant bit leftmost.
    const CrtcTiming& timing = beam().timing();
    const int columns = timing.horizontalDisplay;
    const int rowLines = crtc_.scanLinesPerRow();
    frame.width = std::max(1, columns * 16);
    frame.height = std::max(1, timing.verticalDisplay);
    frame.pixels.assign(static_cast<size_t>(frame.width) * frame.height, kBlack);

    const uint32_t page = page1Shown() ? kPageBytes : 0;
    const uint32_t pitch = crtc_.reg(Mc6845::kHorizontalDisplayed);
    for (int y = 0; y < timing.verticalDisplay; ++y) {
        const uint32_t rowStart = latchedStart_ + static_cast<uint32_t>(y / rowLines) * pitch;
        const uint32_t bank = static_cast<uint32_t>((y % rowLines) & 3) * kBankBytes;
        uint8_t* out = &frame.pixels[static_cast<size_t>(y) * frame.width];
        for (int i = 0; i < columns * 2; ++i) {
            const uint8_t byte =
                vram_[page + bank + ((rowStart * 2 + static_cast<uint32_t>(i)) & (kBankBytes - 1))];
            for (int p = 0; p < 8; ++p) out[i * 8 + p] = ((byte >> (7 - p)) & 1) ? kNormal : kBlack;
        }
    }
}

std::optional<TextSnapshot> MonoCard::textSnapshot() {
    if (graphicsShown()) return std::nullopt;
    const CrtcTiming& timing = beam().timing();
    TextSnapshot snap;
    snap.columns = timing.horizontalDisplay;
    snap.rows = timing.verticalDisplay / crtc_.scanLinesPerRow();
    snap.blinkEnabled = modeControl_ & kModeBlink;
    const uint32_t pitch = std::max<uint32_t>(1, crtc_.reg(Mc6845::kHorizontalDisplayed));
    const uint32_t start = crtc_.startAddress();
    snap.characters.resize(static_cast<size_t>(snap.columns) * snap.rows);
    snap.attributes.resize(snap.characters.size());
    // Attributes are given as the monitor shows them (1Fh, say, is plain bright text), so
    // that the 16 colours need only three shades: 0 and 8 black, 1-7 normal, 9-15 bright.
    for (int r = 0; r < snap.rows; ++r) {
        for (int c = 0; c < snap.columns; ++c) {
            const uint32_t cell = textCell(start + r * pitch + static_cast<uint32_t>(c));
            const size_t i = static_cast<size_t>(r) * snap.columns + c;
            snap.characters[i] = vram_[cell];
            snap.attributes[i] =
                snapshotAttribute(decodeAttribute(vram_[cell + 1], snap.blinkEnabled));
        }
    }
    for (int c = 0; c < 16; ++c) {
        snap.colours[c] = kPhosphor[(c & 7) == 0 ? kBlack : (c & 8) ? kBright : kNormal];
    }
    const uint32_t rel = (crtc_.cursorAddress() - start) & (kTextMask >> 1);
    snap.cursorRow = static_cast<int>(rel / pitch);
    snap.cursorColumn = static_cast<int>(rel % pitch);
    return snap;
}

}  // namespace pc
