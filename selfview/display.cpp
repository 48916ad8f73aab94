#include "selfview/display.h"

#include "video/vga_registers.h"

namespace selfview {

namespace {

constexpr uint8_t kMapMaskIndex = 0x02;
constexpr uint8_t kAllPlanes = 0x0F;

constexpr uint16_t kHerculesConfigPort = 0x3BF;
constexpr uint16_t kHerculesModePort = 0x3B8;
constexpr uint16_t kHerculesCrtcIndexPort = 0x3B4;
constexpr uint16_t kHerculesCrtcDataPort = 0x3B5;
constexpr uint8_t kHerculesAllowGraphics = 0x01;
constexpr uint8_t kHerculesGraphicsMode = 0x02;
constexpr uint8_t kHerculesTextMode = 0x20;  // blink on
constexpr uint8_t kHerculesDisplayOn = 0x08;
constexpr std::array<uint8_t, 12> kHerculesGraphicsCrtc = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                                           0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
constexpr std::array<uint8_t, 12> kHerculesTextCrtc = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                                       0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};
constexpr uint16_t kHerculesGraphicsWords = 16384;  // all 32 KiB of the first page
constexpr uint16_t kHerculesTextWords = 8192;
constexpr uint16_t kBlankCell = 0x0720;

// EGA levels of an 8-bit component: 0-51 off, 52-119 low, 120-187 high, 188 up both.
uint8_t egaLevel(uint8_t c) {
    if (c <= 51) return 0;
    if (c <= 119) return 1;
    if (c <= 187) return 2;
    return 3;
}

// Level 1 sets the component's low-intensity bit, level 2 its high-intensity bit, 3 both.
uint8_t egaBits(uint8_t level, uint8_t high, uint8_t low) {
    return static_cast<uint8_t>(((level & 2) ? high : 0) | ((level & 1) ? low : 0));
}

// The stream as the viewer reads it: straight from the container in the machine's memory.
struct StreamSource {
    pc::Memory& memory;
    pc::FarPtr at;
    uint8_t next() {
        const uint8_t b = memory.read8(at);
        ++at.offset;
        return b;
    }
};

struct VideoSink {
    pc::Memory& memory;
    pc::FarPtr at;
    void put(uint8_t v) {
        memory.write8(at, v);
        ++at.offset;
    }
};

// A line that may cross the end of the window: when the offset wraps to 0 the next bank is
// selected before the next byte is stored.
struct BankedVideoSink {
    pc::Memory& memory;
    pc::FarPtr at;
    BankSelector& banks;
    void put(uint8_t v) {
        memory.write8(at, v);
        ++at.offset;
        if (at.offset == 0) banks.selectBank(static_cast<uint16_t>(banks.currentBank() + 1));
    }
};

template <typename Sink>
int decodePlane(StreamSource& in, Sink& out, const LineLengths& l, bool runLength) {
    if (runLength) return decodeRunLengthLine(in, out, l);
    copyLine(in, out, l);
    return 0;
}

}  // namespace

Display::Display(pc::Machine& m, DisplayKind display, const PictureHeader& header,
                 pc::FarPtr palette)
    : m_(m), display_(display), header_(header), palette_(palette), banks_(m, display) {}

bool Display::chipset() const {
    return display_ == DisplayKind::Paradise || display_ == DisplayKind::Ati ||
           display_ == DisplayKind::Trident || display_ == DisplayKind::Tseng;
}

void Display::setBiosMode(uint8_t mode) {
    pc::Regs r;
    r.ax = mode;
    m_.interrupt(0x10, r);
}

void Display::fillLineTable(int lines, uint16_t (*offsetOf)(int line)) {
    for (int l = 0; l < lines; ++l) lineTable_[static_cast<size_t>(l)].offset = offsetOf(l);
}

void Display::fillBankedLineTable() {
    for (int l = 0; l < geometry_.lines; ++l) {
        const uint32_t address = static_cast<uint32_t>(l) * 640;
        LineEntry& e = lineTable_[static_cast<size_t>(l)];
        e.offset = static_cast<uint16_t>(address);
        e.bank = static_cast<uint8_t>(address >> 16);
        e.crossing = e.offset >= kCrossingOffset ? 0xFF : 0x00;
    }
}

bool Display::setUp() {
    const int16_t bits = header_.bitsPerPixel;
    switch (display_) {
        case DisplayKind::Cga:
            if (bits != 1) return false;
            setBiosMode(0x06);
            geometry_ = {640, 200, 80, 0xB800};
            fillLineTable(
                200, [](int l) { return static_cast<uint16_t>((l / 2) * 80 + (l % 2) * 0x2000); });
            return true;
        case DisplayKind::Ega:
            if (bits > 4) return false;
            setBiosMode(0x10);
            geometry_ = {640, 350, 80, 0xA000};
            fillLineTable(350, [](int l) { return static_cast<uint16_t>(l * 80); });
            if (header_.planar()) loadEgaPalette();
            return true;
        case DisplayKind::Vga:
            if (bits <= 4) {
                setBiosMode(0x12);
                geometry_ = {640, 480, 80, 0xA000};
                fillLineTable(480, [](int l) { return static_cast<uint16_t>(l * 80); });
                if (header_.planar()) loadDac16();
            } else {
                setBiosMode(0x13);
                geometry_ = {320, 200, 320, 0xA000};
                fillLineTable(200, [](int l) { return static_cast<uint16_t>(l * 320); });
                loadDac256();
            }
            return true;
        case DisplayKind::Hercules:
            if (bits != 1) return false;
            setUpHerculesGraphics();
            geometry_ = {720, 348, 90, 0xB000};
            fillLineTable(
                348, [](int l) { return static_cast<uint16_t>((l / 4) * 90 + (l % 4) * 0x2000); });
            return true;
        case DisplayKind::Paradise:
        case DisplayKind::Ati:
        case DisplayKind::Trident:
        case DisplayKind::Tseng:
            setBiosMode(static_cast<uint8_t>(display_));
            if (display_ == DisplayKind::Ati) banks_.readAtiExtendedPort();
            geometry_ = {640, 480, 640, 0xA000};
            fillBankedLineTable();
            loadDac256();
            return true;
        case DisplayKind::None:
            break;
    }
    return false;
}

uint8_t Display::paletteByte(int entry, int component) {
    return m_.memory().read8(pc::FarPtr{
        palette_.segment, static_cast<uint16_t>(palette_.offset + entry * 3 + component)});
}

void Display::loadDac256() {
    m_.out8(pc::vga::kPelMaskPort, 0xFF);
    for (int i = 0; i < 256; ++i) {
        m_.out8(pc::vga::kDacWriteIndexPort, static_cast<uint8_t>(i));
        for (int c = 0; c < 3; ++c) m_.out8(pc::vga::kDacDataPort, paletteByte(i, c) / 4);
    }
}

void Display::loadDac16() {
    for (int i = 0; i < 16; ++i) {
        pc::Regs r;
        r.ax = 0x1010;
        r.bx = static_cast<uint16_t>(i);
        r.setDh(paletteByte(i, 0) / 4);
        r.setCh(paletteByte(i, 1) / 4);
        r.setCl(paletteByte(i, 2) / 4);
        m_.interrupt(0x10, r);
    }
    // Pixel value i shows DAC register i.
    for (int i = 0; i < 16; ++i) {
        pc::Regs r;
        r.ax = 0x1000;
        r.bx = static_cast<uint16_t>((i << 8) | i);
        m_.interrupt(0x10, r);
    }
}

void Display::loadEgaPalette() {
    for (int i = 0; i < 16; ++i) {
        const uint8_t value =
            static_cast<uint8_t>(egaBits(egaLevel(paletteByte(i, 0)), 0x04, 0x20) |
                                 egaBits(egaLevel(paletteByte(i, 1)), 0x02, 0x10) |
                                 egaBits(egaLevel(paletteByte(i, 2)), 0x01, 0x08));
        pc::Regs r;
        r.ax = 0x1000;
        r.bx = static_cast<uint16_t>((value << 8) | i);
        m_.interrupt(0x10, r);
    }
}

void Display::setMapMask(uint8_t planes) {
    m_.out8(pc::vga::kSequencerIndexPort, kMapMaskIndex);
    m_.out8(pc::vga::kSequencerDataPort, planes);
}

void Display::herculesLoad(uint8_t modeControl, const std::array<uint8_t, 12>& crtc, uint16_t fill,
                           uint16_t words) {
    m_.out8(kHerculesModePort, modeControl);  // display off
    m_.cli();
    for (uint8_t r = 0; r < crtc.size(); ++r) {
        m_.out8(kHerculesCrtcIndexPort, r);
        m_.out8(kHerculesCrtcDataPort, crtc[r]);
    }
    for (uint16_t w = 0; w < words; ++w)
        m_.memory().write16(pc::FarPtr{0xB000, static_cast<uint16_t>(w * 2)}, fill);
    m_.out8(kHerculesModePort, static_cast<uint8_t>(modeControl + kHerculesDisplayOn));
    m_.sti();
}

void Display::setUpHerculesGraphics() {
    m_.out8(kHerculesConfigPort, kHerculesAllowGraphics);  // graphics allowed, first page only
    herculesLoad(kHerculesGraphicsMode, kHerculesGraphicsCrtc, 0x0000, kHerculesGraphicsWords);
}

void Display::restoreTextDisplay() {
    if (display_ == DisplayKind::Hercules) {
        m_.out8(kHerculesConfigPort, 0x00);
        herculesLoad(kHerculesTextMode, kHerculesTextCrtc, kBlankCell, kHerculesTextWords);
        setBiosMode(0x07);
        return;
    }
    setBiosMode(0x03);
}

int Display::drawPictureLine(int index, pc::FarPtr stream, const LineLengths& lengths) {
    const LineEntry& entry = lineTable_[static_cast<size_t>(index)];
    const pc::FarPtr destination{geometry_.videoSegment, entry.offset};
    StreamSource in{m_.memory(), stream};
    const bool runLength = header_.runLength();
    int consumed = 0;
    if (chipset()) {
        banks_.selectBank(entry.bank);
        if (entry.crossing) {
            BankedVideoSink out{m_.memory(), destination, banks_};
            consumed = decodePlane(in, out, lengths, runLength);
        } else {
            VideoSink out{m_.memory(), destination};
            consumed = decodePlane(in, out, lengths, runLength);
        }
    } else if (header_.planar()) {
        for (int p = 0; p < header_.bitsPerPixel; ++p) {
            setMapMask(static_cast<uint8_t>(1 << p));
            VideoSink out{m_.memory(), destination};
            consumed += decodePlane(in, out, lengths, runLength);
        }
        setMapMask(kAllPlanes);
    } else {
        VideoSink out{m_.memory(), destination};
        consumed = decodePlane(in, out, lengths, runLength);
    }
    return runLength ? consumed : lengths.rawAdvance;
}

}  // namespace selfview
