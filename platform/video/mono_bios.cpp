// The video BIOS of the MDA and the Hercules card: interrupt 10h as the PC's own ROM has it
// for a monochrome card, the text console in mode 07h and nothing else. The Hercules card's
// graphics are the program's own business: the BIOS does not know them.

#include "core/machine.h"
#include "video/mc6845_bios.h"
#include "video/mono_card.h"

namespace pc {

namespace {

// Equipment word: initial video mode 80x25 monochrome, one diskette drive.
constexpr uint16_t kEquipmentMono = 0x0031;

// High resolution, video on, blinking. The card has no colour select; the data area keeps
// 30h for it all the same. The PC BIOS clears and pages by the MDA's 4 KiB, also on a card
// with more.
constexpr Mc6845Mode kMode = {.number = 0x07,
                              .crtc = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19, 0x02, 0x0D,
                                       0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00},
                              .modeControl = 0x29,
                              .colourSelect = 0x30,
                              .pageSize = 0x1000,
                              .fill = 0x0720,
                              .clearBytes = 0x1000};

class MonoBios : public Mc6845Bios {
  public:
    using Mc6845Bios::Mc6845Bios;

    void setMode(uint8_t al) override {
        if (al == kMode.number) programMode(kMode);  // the only mode this BIOS offers
    }
};

}  // namespace

std::unique_ptr<VideoBios> installMonoBios(Machine& machine, MonoCard& card) {
    auto bios = std::make_unique<MonoBios>(machine, card);
    bios->start(kEquipmentMono, kMode.number);
    return bios;
}

}  // namespace pc
