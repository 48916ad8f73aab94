// The video BIOS of the MDA and the Hercules card: interrupt 10h as the PC's own ROM has it
// for a monochrome card, the text console in mode 07h and nothing else. The Hercules card's
// graphics are the program's own business: the BIOS does not know them.

#include "core/machine.h"
#include "video/mono_card.h"
#include "video/video_bios.h"

namespace pc {

namespace {

// Where the PC's system ROM has its video entry point.
constexpr FarPtr kInt10Entry{0xF000, 0xF065};
// Equipment word: initial video mode 80x25 monochrome, one diskette drive.
constexpr uint16_t kEquipmentMono = 0x0031;

constexpr uint8_t kMode = 0x07;
constexpr uint8_t kCrtc[16] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19,
                               0x02, 0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00};
constexpr uint8_t kModeControl = 0x29;  // high resolution, video on, blinking
constexpr uint8_t kPaletteShadow = 0x30;
// The PC BIOS clears and pages by the MDA's 4 KiB, also on a card with more.
constexpr uint16_t kPageSize = 0x1000;

class MonoBios : public VideoBios {
  public:
    MonoBios(Machine& m, MonoCard& card) : VideoBios(m, card), card_(card) {}

    void setMode(uint8_t al) override;

  private:
    bool textMode() override { return !card_.graphicsShown(); }

    MonoCard& card_;
};

void MonoBios::setMode(uint8_t al) {
    if (al != kMode) return;  // the only mode this BIOS offers
    // The registers are the BIOS's to set; int 10h reports the program's request itself.
    ConsoleAccess quiet(card_);
    m_.out8(MonoCard::kModeControlPort, kModeControl & ~MonoCard::kModeVideoEnable);
    for (uint8_t i = 0; i < 16; ++i) {
        m_.out8(MonoCard::kCrtcIndexPort, i);
        m_.out8(MonoCard::kCrtcDataPort, kCrtc[i]);
    }
    card_.clearMemory(0x0720, kPageSize);
    m_.out8(MonoCard::kModeControlPort, kModeControl);
    resetConsoleState(kMode, 80, 25, kPageSize, MonoCard::kCrtcIndexPort);
    setBda16(bda::kCursorShape, 0x0607);  // what the PC BIOS stores, whatever the registers hold
    setBda8(bda::kModeControl, kModeControl);
    setBda8(bda::kColourPalette, kPaletteShadow);
}

}  // namespace

std::unique_ptr<VideoBios> installMonoBios(Machine& machine, MonoCard& card) {
    auto bios = std::make_unique<MonoBios>(machine, card);
    bios->install(kInt10Entry);
    machine.memory().write16(bda::at(bda::kEquipment), kEquipmentMono);
    bios->setMode(kMode);
    return bios;
}

}  // namespace pc
