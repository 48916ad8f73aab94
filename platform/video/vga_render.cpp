// Turns the VGA's memory and registers into a frame at the mode's native size, the way the
// CRT controller and attribute controller scan it out.

#include <algorithm>

#include "core/machine.h"
#include "video/text_glyphs.h"
#include "video/vga.h"

namespace pc {

using namespace vga;

namespace {

// A monochrome monitor takes only the green signal; the VGA's paper-white monochrome display
// shows it as a grey.
Rgb monoMonitorColour(const Rgb& c) {
    return Rgb{c.g, c.g, c.g};
}

// Lines of a memory row in graphics modes, and the base of a scan line's memory row.
struct Scan {
    int memoryRow;
    int rowScan;
    bool lower;  // below the line compare: memory from offset 0
};

Scan scanFor(int line, int lineCompare, int linesPerRow) {
    if (line > lineCompare) {
        const int l = line - lineCompare - 1;
        return {l / linesPerRow, l % linesPerRow, true};
    }
    return {line / linesPerRow, line % linesPerRow, false};
}

}  // namespace

std::array<uint8_t, 16> Vga::attributeColourEntries() const {
    std::array<uint8_t, 16> entries{};
    if (model_.ega) {
        // The EGA's palette registers are the colours themselves (rgbRGB), which the fixed
        // 64-colour table in the DAC's place turns into light.
        for (int c = 0; c < 16; ++c) entries[c] = attribute_[c] & 0x3F;
        return entries;
    }
    // Each of the 16 colours goes through its palette register; colour select supplies the
    // top bits of the DAC entry (bits 4-5 too when P5/P4 select is on).
    const uint8_t modeControl = attribute_[kAttributeModeControl];
    const uint8_t select = attribute_[kAttributeColourSelect];
    for (int c = 0; c < 16; ++c) {
        const uint8_t pal = attribute_[c];
        const uint8_t low = (modeControl & kModeControlP54Select)
                                ? static_cast<uint8_t>((pal & 0x0F) | ((select & 0x03) << 4))
                                : static_cast<uint8_t>(pal & 0x3F);
        entries[c] = static_cast<uint8_t>((low | ((select & 0x0C) << 4)) & pelMask_);
    }
    return entries;
}

void Vga::render(Frame& frame) {
    for (int i = 0; i < 256; ++i) {
        frame.palette[i] = Rgb{dacTo8Bit(dac_.component(i, 0)), dacTo8Bit(dac_.component(i, 1)),
                               dacTo8Bit(dac_.component(i, 2))};
    }
    frame.displayAspectW = 4;
    frame.displayAspectH = 3;
    const bool graphics = attribute_[kAttributeModeControl] & kModeControlGraphics;
    if (!graphics) {
        renderText(frame);
    } else if (bankedMode_) {
        renderBanked(frame);
    } else if (attribute_[kAttributeModeControl] & kModeControl256Colour) {
        renderGraphics256(frame);
    } else {
        renderPlanar(frame);
    }
    // With the screen turned off, or the palette being loaded, the monitor shows black.
    const bool screenOff = (sequencer_[static_cast<int>(Seq::ClockingMode)] & kClockingScreenOff) ||
                           !(attributeIndex_ & kAttributePaletteSource);
    if (screenOff) {
        std::fill(frame.pixels.begin(), frame.pixels.end(), 0);
        frame.palette[0] = Rgb{};
    }
    if (model_.monoMonitor) {
        for (Rgb& c : frame.palette) c = monoMonitorColour(c);
    }
}

void Vga::renderBanked(Frame& frame) {
    // The chipset's packed mode: one byte a pixel, lines one after another through all of
    // the card's memory, 8 bytes for each unit of the offset register.
    const CrtcTiming& timing = beam().timing();
    frame.width = timing.horizontalDisplay * 8;
    frame.height = std::max(1, timing.verticalDisplay);
    frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    const uint32_t pitch = uint32_t{crtc(Crtc::Offset)} * 8;
    const uint32_t start = uint32_t{latchedStart_} * 4;
    const uint32_t mask = static_cast<uint32_t>(vram_.size() - 1);
    for (int y = 0; y < frame.height; ++y) {
        uint8_t* out = &frame.pixels[static_cast<size_t>(y) * frame.width];
        const uint32_t row = start + static_cast<uint32_t>(y) * pitch;
        for (int x = 0; x < frame.width; ++x) {
            out[x] = vram_[(row + static_cast<uint32_t>(x)) & mask] & pelMask_;
        }
    }
}

void Vga::renderGraphics256(Frame& frame) {
    const CrtcTiming& timing = beam().timing();
    const uint8_t maxScan = crtc(Crtc::MaxScanLine);
    const int linesPerRow =
        ((maxScan & kMaxScanLineMask) + 1) * ((maxScan & kMaxScanDoubleScan) ? 2 : 1);
    frame.width = timing.horizontalDisplay * 4;  // one pixel every two dots
    frame.height = std::max(1, timing.verticalDisplay / linesPerRow);
    frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    // Every character clock the CRT controller's address counter steps once and fetches a
    // byte from each of the four planes: four pixels. In doubleword mode (mode 13h) the
    // counter addresses the layout chain-4 writes use, so counter values from 4000h on show
    // memory the CPU never reaches in that mode (it stays as the mode set cleared it). In word
    // and byte mode the counter addresses the planes directly, as unchained writes do.
    const bool doubleword = crtc(Crtc::UnderlineLocation) & kUnderlineDoubleword;
    const bool byteMode = crtc(Crtc::ModeControl) & kModeControlByteMode;
    const uint32_t rowStep = uint32_t{crtc(Crtc::Offset)} * 2;
    const int compare = lineCompare();
    for (int y = 0; y < frame.height; ++y) {
        const Scan s = scanFor(y * linesPerRow, compare, linesPerRow);
        const uint32_t rowAddress =
            (s.lower ? 0 : latchedStart_) + static_cast<uint32_t>(s.memoryRow) * rowStep;
        uint8_t* out = &frame.pixels[static_cast<size_t>(y) * frame.width];
        for (int x = 0; x < frame.width; ++x) {
            uint32_t address = (rowAddress + static_cast<uint32_t>(x) / 4) & 0xFFFF;
            if (!doubleword && !byteMode) address = ((address << 1) | (address >> 15)) & 0xFFFF;
            out[x] = vram_[address * 4 + static_cast<uint32_t>(x & 3)] & pelMask_;
        }
    }
}

void Vga::renderPlanar(Frame& frame) {
    const CrtcTiming& timing = beam().timing();
    const uint8_t maxScan = crtc(Crtc::MaxScanLine);
    const int linesPerRow =
        ((maxScan & kMaxScanLineMask) + 1) * ((maxScan & kMaxScanDoubleScan) ? 2 : 1);
    frame.width = timing.horizontalDisplay * 8;
    frame.height = std::max(1, timing.verticalDisplay / linesPerRow);
    frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    const uint32_t pitch = uint32_t{crtc(Crtc::Offset)} * 2;
    const int compare = lineCompare();
    const uint8_t planeEnable = attribute_[kAttributePlaneEnable] & 0x0F;
    const std::array<uint8_t, 16> colour = attributeColourEntries();
    for (int y = 0; y < frame.height; ++y) {
        const Scan s = scanFor(y * linesPerRow, compare, linesPerRow);
        const uint32_t base =
            (s.lower ? 0 : latchedStart_) + static_cast<uint32_t>(s.memoryRow) * pitch;
        uint8_t* out = &frame.pixels[static_cast<size_t>(y) * frame.width];
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t o = (base + static_cast<uint32_t>(x / 8)) & 0xFFFF;
            const int bit = 7 - (x & 7);
            int c = 0;
            for (int p = 0; p < 4; ++p) c |= ((vram_[o * 4 + p] >> bit) & 1) << p;
            out[x] = colour[c & planeEnable];
        }
    }
}

void Vga::renderText(Frame& frame) {
    const CrtcTiming& timing = beam().timing();
    const int dots = timing.dotsPerCharacter;
    const int columns = timing.horizontalDisplay;
    const int charHeight = (crtc(Crtc::MaxScanLine) & kMaxScanLineMask) + 1;
    frame.width = columns * dots;
    frame.height = timing.verticalDisplay;
    frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);

    const uint8_t modeControl = attribute_[kAttributeModeControl];
    const bool blinkEnabled = modeControl & kModeControlBlink;
    const bool lineGraphics = modeControl & kModeControlLineGraphics;
    const bool blinkVisible = (frameCounter() / kAttributeBlinkFrames) % 2 == 0;
    const bool cursorVisible = (frameCounter() / kCursorBlinkFrames) % 2 == 0;
    const std::array<uint8_t, 16> colour = attributeColourEntries();
    const uint32_t pitch = uint32_t{crtc(Crtc::Offset)} * 2;  // cells per row
    const int compare = lineCompare();
    const bool cursorOn = !(crtc(Crtc::CursorStart) & kCursorDisable) && cursorVisible;
    const int cursorStart = crtc(Crtc::CursorStart) & 0x1F;
    const int cursorEnd = crtc(Crtc::CursorEnd) & 0x1F;
    const uint32_t cursorAt =
        (uint32_t{crtc(Crtc::CursorLocationHigh)} << 8) | crtc(Crtc::CursorLocationLow);
    // Characters whose attribute is 01h (foreground 1 on background 0, any intensity or
    // blink) are underlined on this scan line of the cell; colour modes put it out of reach.
    const int underlineScan = crtc(Crtc::UnderlineLocation) & 0x1F;

    for (int y = 0; y < frame.height; ++y) {
        const Scan s = scanFor(y, compare, charHeight);
        const uint32_t rowBase =
            (s.lower ? 0 : latchedStart_) + static_cast<uint32_t>(s.memoryRow) * pitch;
        uint8_t* out = &frame.pixels[static_cast<size_t>(y) * frame.width];
        const bool cursorLine = cursorOn && cursorStart <= cursorEnd && s.rowScan >= cursorStart &&
                                s.rowScan <= cursorEnd;
        for (int col = 0; col < columns; ++col) {
            const uint32_t cell = (rowBase + static_cast<uint32_t>(col)) & 0xFFFF;
            const uint8_t ch = plane(0, cell);
            const uint8_t attr = plane(1, cell);
            uint8_t fg = attr & 0x0F;
            const uint8_t bg = (attr >> 4) & (blinkEnabled ? 0x07 : 0x0F);
            if (blinkEnabled && (attr & 0x80) && !blinkVisible) fg = bg;
            uint16_t bits = glyphDots(ch, s.rowScan, charHeight, dots == 9 && lineGraphics);
            if (s.rowScan == underlineScan && (attr & 0x77) == 0x01) bits = 0x1FF;
            if (cursorLine && cell == cursorAt) bits = 0x1FF;
            uint8_t* px = out + col * dots;
            for (int d = 0; d < dots; ++d) {
                const bool on = (bits >> (8 - d)) & 1;
                px[d] = colour[on ? fg : bg];
            }
        }
    }
}

std::optional<TextSnapshot> Vga::textSnapshot() {
    if (attribute_[kAttributeModeControl] & kModeControlGraphics) return std::nullopt;
    const CrtcTiming& timing = beam().timing();
    const int charHeight = (crtc(Crtc::MaxScanLine) & kMaxScanLineMask) + 1;
    TextSnapshot snap;
    snap.columns = timing.horizontalDisplay;
    snap.rows = timing.verticalDisplay / charHeight;
    const uint32_t pitch = uint32_t{crtc(Crtc::Offset)} * 2;
    const uint32_t start = startAddress();
    snap.characters.resize(static_cast<size_t>(snap.columns) * snap.rows);
    snap.attributes.resize(snap.characters.size());
    for (int r = 0; r < snap.rows; ++r) {
        for (int c = 0; c < snap.columns; ++c) {
            const uint32_t cell = (start + r * pitch + static_cast<uint32_t>(c)) & 0xFFFF;
            snap.characters[static_cast<size_t>(r) * snap.columns + c] = plane(0, cell);
            snap.attributes[static_cast<size_t>(r) * snap.columns + c] = plane(1, cell);
        }
    }
    const uint32_t cursorAt =
        (uint32_t{crtc(Crtc::CursorLocationHigh)} << 8) | crtc(Crtc::CursorLocationLow);
    const uint32_t rel = (cursorAt - start) & 0xFFFF;
    snap.cursorRow = static_cast<int>(rel / pitch);
    snap.cursorColumn = static_cast<int>(rel % pitch);
    snap.blinkEnabled = attribute_[kAttributeModeControl] & kModeControlBlink;
    const std::array<uint8_t, 16> entries = attributeColourEntries();
    for (int c = 0; c < 16; ++c) {
        snap.colours[c] =
            Rgb{dacTo8Bit(dac_.component(entries[c], 0)), dacTo8Bit(dac_.component(entries[c], 1)),
                dacTo8Bit(dac_.component(entries[c], 2))};
        if (model_.monoMonitor) snap.colours[c] = monoMonitorColour(snap.colours[c]);
    }
    return snap;
}

}  // namespace pc
