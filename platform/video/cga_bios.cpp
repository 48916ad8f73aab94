// The CGA's video BIOS: interrupt 10h as the PC's own ROM has it, with the text console, the
// 80x25 text mode 03h and the 640x200 graphics mode 06h, and the pixel functions. It knows
// nothing of the EGA's and VGA's later functions (palettes, fonts, state): those return with the
// registers unchanged.

#include "core/machine.h"
#include "video/cga.h"
#include "video/mc6845_bios.h"

namespace pc {

namespace {

// Equipment word: initial video mode 80x25 colour, one diskette drive.
constexpr uint16_t kEquipmentColour80 = 0x0021;

// The PC BIOS's regen lengths: a page of 80x25 text takes 1000h bytes, a graphics page all
// 16 KiB. Either mode set clears all of memory.
constexpr Mc6845Mode kModes[] = {
    {.number = 0x03,
     .crtc = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C, 0x02, 0x07, 0x06, 0x07, 0x00, 0x00,
              0x00, 0x00},
     .modeControl = 0x29,
     .colourSelect = 0x30,
     .pageSize = 0x1000,
     .fill = 0x0720,
     .clearBytes = Cga::kMemoryBytes},
    {.number = 0x06,
     .crtc = {0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06, 0x64, 0x70, 0x02, 0x01, 0x06, 0x07, 0x00, 0x00,
              0x00, 0x00},
     .modeControl = 0x1E,
     .colourSelect = 0x3F,
     .pageSize = 0x4000,
     .fill = 0x0000,
     .clearBytes = Cga::kMemoryBytes},
};

class CgaBios : public Mc6845Bios {
  public:
    CgaBios(Machine& m, Cga& cga) : Mc6845Bios(m, cga), cga_(cga) {}

    void setMode(uint8_t al) override;

  private:
    void selectColours(uint8_t value) override { m_.out8(Cga::kColourSelectPort, value); }
    void otherFunction(Regs& r) override;
    // Mode 06h's byte and bit for a pixel, or false off the screen or in another mode.
    bool pixelAt(int x, int y, uint32_t& offset, uint8_t& bit);

    Cga& cga_;
};

void CgaBios::setMode(uint8_t al) {
    for (const Mc6845Mode& mode : kModes) {
        if (mode.number != al) continue;
        programMode(mode);
        return;
    }
    // Any other mode is not one this BIOS offers.
}

bool CgaBios::pixelAt(int x, int y, uint32_t& offset, uint8_t& bit) {
    if (bda8(bda::kVideoMode) != 0x06 || x < 0 || y < 0 || x >= 640 || y >= 200) return false;
    offset = static_cast<uint32_t>((y >> 1) * 80 + (x >> 3) + ((y & 1) ? 0x2000 : 0));
    bit = static_cast<uint8_t>(0x80 >> (x & 7));
    return true;
}

void CgaBios::otherFunction(Regs& r) {
    uint32_t offset;
    uint8_t bit;
    switch (r.ah()) {
        case 0x0C:  // write a pixel; colour bit 7 XORs it in
            if (!pixelAt(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx), offset, bit))
                break;
            if (r.al() & 0x80) {
                if (r.al() & 1) cga_.memoryAt(offset) ^= bit;
            } else if (r.al() & 1) {
                cga_.memoryAt(offset) |= bit;
            } else {
                cga_.memoryAt(offset) &= static_cast<uint8_t>(~bit);
            }
            break;
        case 0x0D:  // read a pixel
            if (pixelAt(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx), offset, bit))
                r.setAl((cga_.memoryAt(offset) & bit) ? 1 : 0);
            break;
        default:
            break;
    }
}

}  // namespace

std::unique_ptr<VideoBios> installCgaBios(Machine& machine, Cga& cga) {
    auto bios = std::make_unique<CgaBios>(machine, cga);
    bios->start(kEquipmentColour80, 0x03);
    return bios;
}

}  // namespace pc
