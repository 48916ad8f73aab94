#include "selfview/adapter_detection.h"

#include "bios/bda.h"
#include "dos/dos.h"

namespace selfview {

namespace {

constexpr pc::FarPtr kVideoRomSignature{0xC000, 0x0000};
constexpr uint16_t kRomSignature = 0xAA55;
constexpr uint16_t kMonochromeStatusPort = 0x3BA;
constexpr uint8_t kHerculesVerticalSync = 0x80;
constexpr uint16_t kMonochromeSegment = 0xB000;
constexpr int kProbeWords = 16;
constexpr uint8_t kFunctionalityFunction = 0x1B;
constexpr size_t kStateBufferBytes = 64;
constexpr uint8_t kMonochromeTextMode = 0x07;

uint32_t tickCount(pc::Machine& m) {
    return m.memory().read32(pc::bda::at(pc::bda::kTickCount));
}

uint8_t currentVideoMode(pc::Machine& m) {
    pc::Regs r;
    r.ax = 0x0F00;
    m.interrupt(0x10, r);
    return r.al();
}

// Mode n is flagged in bit (n mod 8) of byte (n / 8) of the static functionality table.
bool modeSupported(pc::Machine& m, pc::FarPtr table, uint8_t mode) {
    const uint8_t flags =
        m.memory().read8(pc::FarPtr{table.segment, static_cast<uint16_t>(table.offset + mode / 8)});
    return (flags >> (mode % 8)) & 1;
}

DisplayKind monochromeCard(pc::Machine& m) {
    return herculesStatusTest(m) ? DisplayKind::Hercules : DisplayKind::None;
}

}  // namespace

bool herculesStatusTest(pc::Machine& m) {
    for (;;) {
        const uint32_t before = tickCount(m);
        if (m.in8(kMonochromeStatusPort) & kHerculesVerticalSync) return true;
        if (tickCount(m) != before) return false;
    }
}

bool monochromeMemoryProbe(pc::Machine& m) {
    for (int i = 0; i < kProbeWords; ++i) {
        const uint16_t word = (i % 2 == 0) ? 0xFF00 : 0x00FF;
        const pc::FarPtr at{kMonochromeSegment, static_cast<uint16_t>(i * 2)};
        m.memory().write16(at, word);
        if (m.memory().read16(at) != word) return false;
    }
    return true;
}

DisplayKind detectAdapter(pc::Machine& m) {
    if (m.memory().read16(kVideoRomSignature) != kRomSignature) {
        // No video BIOS extension: a CGA, an MDA or a Hercules card, told apart by whether
        // there is memory at B000h and whether the monochrome status bit moves.
        if (!monochromeMemoryProbe(m)) return DisplayKind::Cga;
        return monochromeCard(m);
    }

    const pc::FarPtr state = m.dos().allocate(kStateBufferBytes);
    pc::Regs r;
    r.ax = kFunctionalityFunction << 8;
    r.bx = 0;
    r.es = state.segment;
    r.di = state.offset;
    m.interrupt(0x10, r);
    const uint8_t mode = currentVideoMode(m);
    if (r.al() != kFunctionalityFunction) {
        // An EGA: its BIOS knows no state information.
        return mode == kMonochromeTextMode ? monochromeCard(m) : DisplayKind::Ega;
    }
    const pc::FarPtr table = m.memory().readFarPtr(state.linear());
    if (mode == kMonochromeTextMode && modeSupported(m, table, kMonochromeTextMode))
        return monochromeCard(m);
    if (modeSupported(m, table, 0x11)) return DisplayKind::Vga;
    // A BIOS with state information but no 640x480 mode: an EGA if it offers the EGA's own
    // 640x350 mode, otherwise a CGA.
    return modeSupported(m, table, 0x10) ? DisplayKind::Ega : DisplayKind::Cga;
}

}  // namespace selfview
