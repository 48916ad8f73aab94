#include "video/mc6845_bios.h"

#include "core/machine.h"

namespace pc {

namespace {

// Where the PC's system ROM has its video entry point.
constexpr FarPtr kInt10Entry{0xF000, 0xF065};

// What the PC BIOS stores as the cursor shape after a mode set, whatever the registers hold.
constexpr uint16_t kCursorShape = 0x0607;

}  // namespace

void Mc6845Bios::start(uint16_t equipment, uint8_t mode) {
    install(kInt10Entry);
    m_.memory().write16(bda::at(bda::kEquipment), equipment);
    setMode(mode);
}

void Mc6845Bios::programMode(const Mc6845Mode& mode) {
    ConsoleAccess quiet(crtcCard_);
    m_.out8(crtcCard_.modeControlPort(), mode.modeControl & ~Mc6845Card::kModeVideoEnable);
    for (size_t i = 0; i < mode.crtc.size(); ++i) {
        m_.out8(crtcCard_.crtcIndexPort(), static_cast<uint8_t>(i));
        m_.out8(crtcCard_.crtcDataPort(), mode.crtc[i]);
    }
    crtcCard_.clearMemory(mode.fill, mode.clearBytes);
    selectColours(mode.colourSelect);
    m_.out8(crtcCard_.modeControlPort(), mode.modeControl);
    resetConsoleState(mode.number, 80, 25, mode.pageSize, crtcCard_.crtcIndexPort());
    setBda16(bda::kCursorShape, kCursorShape);
    setBda8(bda::kModeControl, mode.modeControl);
    setBda8(bda::kColourPalette, mode.colourSelect);
}

}  // namespace pc
