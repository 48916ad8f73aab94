#include "video/mc6845_card.h"

#include <algorithm>

#include "core/machine.h"
#include "video/text_glyphs.h"

namespace pc {

namespace {

// The card decodes the first eight ports of its range as four copies of the 6845's index and
// data ports.
constexpr uint16_t kCrtcPorts = 8;

}  // namespace

Mc6845Card::Mc6845Card(Machine& machine, uint16_t firstPort, uint32_t memoryBytes,
                       const TextFormat& text)
    : VideoCard(machine), vram_(memoryBytes, 0), firstPort_(firstPort), text_(text) {}

void Mc6845Card::claimPorts() {
    PortBus& ports = machine_.ports();
    ports.claim(firstPort_, static_cast<uint16_t>(firstPort_ + kCrtcPorts - 1), this);
    ports.claim(modeControlPort(), modeControlPort(), this);
    ports.claim(statusPort(), statusPort(), this);
}

bool Mc6845Card::isCrtcPort(uint16_t port) const {
    return port >= firstPort_ && port < firstPort_ + kCrtcPorts;
}

// ---- Memory ------------------------------------------------------------------------------

uint8_t Mc6845Card::peekMemory(uint32_t linear) {
    const int64_t offset = offsetOf(linear);
    return offset < 0 ? 0xFF : vram_[static_cast<size_t>(offset)];
}

void Mc6845Card::memWrite(uint32_t linear, uint8_t value) {
    const int64_t offset = offsetOf(linear);
    if (offset < 0) return;
    touched();
    vram_[static_cast<size_t>(offset)] = value;
}

void Mc6845Card::clearMemory(uint16_t word, uint32_t bytes) {
    bytes = std::min<uint32_t>(bytes, static_cast<uint32_t>(vram_.size()));
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
        vram_[i] = static_cast<uint8_t>(word);
        vram_[i + 1] = static_cast<uint8_t>(word >> 8);
    }
}

uint32_t Mc6845Card::textCell(uint32_t ma) const {
    return textPage() + ((ma * 2) & (text_.memoryBytes - 1));
}

// ---- Ports -------------------------------------------------------------------------------

uint8_t Mc6845Card::portRead(uint16_t port) {
    if (isCrtcPort(port)) {
        // The 6845's index register cannot be read back: nothing drives the bus.
        return (port & 1) ? crtc_.read() : 0xFF;
    }
    if (port == statusPort()) return statusRead();
    return 0xFF;  // mode control and the card's other registers are write-only
}

void Mc6845Card::portWrite(uint16_t port, uint8_t value) {
    if (isCrtcPort(port)) {
        if (!(port & 1)) {
            crtc_.selectRegister(value);
            return;
        }
        touched();
        const int r = crtc_.write(value);
        if (r >= 0 && r <= Mc6845::kMaxScanLine) timingChanged();
        return;
    }
    if (port == modeControlPort()) {
        touched();
        modeControl_ = value;
        timingChanged();  // the mode sets the dots in a character clock
        return;
    }
    otherPortWrite(port, value);
}

std::optional<Nanos> Mc6845Card::predictPortMatch(uint16_t port, uint8_t mask, uint8_t value,
                                                  Nanos from) {
    if (port != statusPort()) return std::nullopt;
    return predictStatus(mask, value, from);
}

// ---- Timing ------------------------------------------------------------------------------

void Mc6845Card::timingChanged() {
    const CharacterClock clock = characterClock();
    const Nanos epoch = beam().epoch();
    setTiming(crtc_.timing(clock.dotClockHz, clock.dots));
    // A new timing restarts the frame, and the 6845 loads the start address at its top.
    if (beam().epoch() != epoch) latchedStart_ = crtc_.startAddress();
}

void Mc6845Card::retraceStarted() {
    latchedStart_ = crtc_.startAddress();
}

// ---- Frames ------------------------------------------------------------------------------

uint32_t Mc6845Card::lineAddress(int y) const {
    return latchedStart_ + static_cast<uint32_t>(y / crtc_.scanLinesPerRow()) *
                               crtc_.reg(Mc6845::kHorizontalDisplayed);
}

void Mc6845Card::clearFrame(Frame& frame, int dots) const {
    const CrtcTiming& timing = beam().timing();
    frame.width = std::max(1, timing.horizontalDisplay * dots);
    frame.height = std::max(1, timing.verticalDisplay);
    frame.pixels.assign(static_cast<size_t>(frame.width) * frame.height, 0);
}

void Mc6845Card::render(Frame& frame) {
    fillPalette(frame);
    frame.displayAspectW = 4;
    frame.displayAspectH = 3;
    if (graphicsShown()) {
        renderGraphics(frame);
    } else {
        renderText(frame);
    }
    // Palette index 0 is black on every card.
    if (!(modeControl_ & kModeVideoEnable)) std::fill(frame.pixels.begin(), frame.pixels.end(), 0);
}

void Mc6845Card::renderText(Frame& frame) {
    clearFrame(frame, text_.frameDots);
    const CrtcTiming& timing = beam().timing();
    const int rowLines = crtc_.scanLinesPerRow();
    const bool blinkEnabled = modeControl_ & kModeBlink;
    const bool blinkVisible = (frameCounter() / kAttributeBlinkFrames) % 2 == 0;
    const bool cursorVisible =
        crtc_.cursorEnabled() && (frameCounter() / kCursorBlinkFrames) % 2 == 0;
    const uint32_t cursorAt = crtc_.cursorAddress();
    const int dots = text_.frameDots;
    for (int y = 0; y < timing.verticalDisplay; ++y) {
        const int rowScan = y % rowLines;
        const uint32_t rowStart = lineAddress(y);
        const bool cursorLine = cursorVisible && crtc_.cursorOnLine(rowScan);
        uint8_t* out = &frame.pixels[static_cast<size_t>(y) * frame.width];
        for (int col = 0; col < timing.horizontalDisplay; ++col) {
            const uint32_t ma = (rowStart + static_cast<uint32_t>(col)) & Mc6845::kAddressMask;
            const uint32_t cell = textCell(ma);
            const CellLook look = cellLook(vram_[cell + 1], blinkEnabled);
            // Glyphs shorter than the cell leave blank lines below.
            uint16_t bits = glyphDots(vram_[cell], rowScan, text_.glyphHeight, text_.lineGraphics);
            if (look.underline && rowScan == text_.underlineScan) bits = 0x1FF;
            if (cursorLine && ma == cursorAt) bits = 0x1FF;
            const uint8_t fg = (look.blinks && !blinkVisible) ? look.bg : look.fg;
            for (int d = 0; d < dots; ++d) {
                out[col * dots + d] = ((bits >> (8 - d)) & 1) ? fg : look.bg;
            }
        }
    }
}

std::optional<TextSnapshot> Mc6845Card::textSnapshot() {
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
    for (int r = 0; r < snap.rows; ++r) {
        for (int c = 0; c < snap.columns; ++c) {
            const uint32_t cell = textCell(start + r * pitch + static_cast<uint32_t>(c));
            const size_t i = static_cast<size_t>(r) * snap.columns + c;
            snap.characters[i] = vram_[cell];
            snap.attributes[i] = snapshotAttribute(vram_[cell + 1], snap.blinkEnabled);
        }
    }
    const uint32_t rel = (crtc_.cursorAddress() - start) & (text_.memoryBytes / 2 - 1);
    snap.cursorRow = static_cast<int>(rel / pitch);
    snap.cursorColumn = static_cast<int>(rel % pitch);
    for (int c = 0; c < 16; ++c) snap.colours[c] = attributeColour(c);
    return snap;
}

}  // namespace pc
