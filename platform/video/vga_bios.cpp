// The VGA family's video BIOS: interrupt 10h. It reaches the DAC and the attribute and CRT
// controllers through their ports, as the real ROM does, so palette loads take bus time.

#include "video/vga_bios.h"

#include "core/machine.h"
#include "video/vga.h"
#include "video/vga_modes.h"
#include "video/video_bios.h"

namespace pc {

using namespace vga;

namespace {

constexpr uint16_t kRomSegment = 0xC000;
constexpr uint32_t kRomBase = 0xC0000;
constexpr uint32_t kRomEnd = 0xC8000;
constexpr uint16_t kInt10Entry = 0x0100;
constexpr uint16_t kStaticTableOffset = 0x0040;
// ATI's BIOS keeps the port of its extended registers in this word of the ROM.
constexpr uint16_t kAtiExtendedPortWord = 0x0010;
// Modes offered, byte 0 bits 0-7 = modes 0-7, byte 1 = modes 8-0Fh, byte 2 bits 0-3 = modes
// 10h-13h; then scan lines, font blocks, and feature bits, as a VGA reports them.
constexpr uint8_t kStaticFunctionality[16] = {0xFF, 0xE0, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x07,
                                              0x02, 0x08, 0xE7, 0x0C, 0x00, 0x00, 0x00, 0x00};
// Display combination codes (function 1Ah).
constexpr uint8_t kDisplayVgaColour = 0x08;
constexpr uint8_t kDisplayVgaMono = 0x07;
// Video flags at 0040:0089: 400-line text, palette loading on; grey summing for a mono monitor.
constexpr uint8_t kVgaFlags = 0x11;
constexpr uint8_t kVgaFlagGreySumming = 0x02;
// Equipment word: initial video mode 80x25 colour or monochrome, one diskette drive.
constexpr uint16_t kEquipmentColour = 0x0021;
constexpr uint16_t kEquipmentMono = 0x0031;

class VgaBios : public VideoBios {
  public:
    VgaBios(Machine& m, Vga& vga) : VideoBios(m, vga), vga_(vga) {}

    void setMode(uint8_t al) override;

  private:
    bool ega() const { return vga_.model().ega; }
    bool textMode() override { return !vga_.graphicsMode(); }
    void setCursorShape(uint8_t start, uint8_t end) override;
    void otherFunction(Regs& r) override;

    void palette(Regs& r);
    void functionality(Regs& r);
    void writePixel(int x, int y, uint8_t colour);
    uint8_t readPixel(int x, int y);
    void attributeWrite(uint8_t index, uint8_t value);
    uint8_t attributeRead(uint8_t index);
    uint16_t statusPort() { return static_cast<uint16_t>(bda16(bda::kCrtcPort) + 6); }
    // A monochrome monitor shows only green: with summing on, the BIOS turns every colour it
    // loads into the grey of the same brightness (30% red, 59% green, 11% blue).
    bool greySumming() { return bda8(bda::kVgaFlags) & kVgaFlagGreySumming; }
    void dacWrite(uint8_t red, uint8_t green, uint8_t blue);

    Vga& vga_;
};

void VgaBios::setMode(uint8_t al) {
    const uint8_t mode = al & 0x7F;
    const bool keepMemory = al & 0x80;
    const VgaModeTable* table = findVgaMode(mode, vga_.model());
    if (!table) return;  // not a mode this BIOS offers
    vga_.loadModeTable(*table);
    if (!keepMemory) {
        if (table->text) {
            vga_.clearMemory(' ', 0x07, 0, 0);
        } else {
            vga_.clearMemory(0, 0, 0, 0);
        }
    }
    DacTable colours = defaultDac(ega() ? ModeColours::Ega64 : table->colours);
    if (!ega() && greySumming()) {
        for (size_t i = 0; i < colours.size(); i += 3) {
            const auto grey = static_cast<uint8_t>(
                (colours[i] * 30 + colours[i + 1] * 59 + colours[i + 2] * 11 + 50) / 100);
            colours[i] = colours[i + 1] = colours[i + 2] = grey;
        }
    }
    vga_.dac().load(colours);
    resetConsoleState(mode, table->columns, table->rows, table->pageSize,
                      mode == 0x07 ? kMonoCrtcIndexPort : kCrtcIndexPort);
    setBda16(bda::kCursorShape, 0x0607);
    setBda8(bda::kModeControl, table->text ? 0x29 : 0x09);
    setBda8(bda::kColourPalette, table->text ? 0x30 : 0x3F);
    setBda16(bda::kCharacterHeight, static_cast<uint16_t>(table->characterHeight));
}

void VgaBios::setCursorShape(uint8_t start, uint8_t end) {
    setBda16(bda::kCursorShape, static_cast<uint16_t>((start << 8) | end));
    uint8_t s = start & 0x1F;
    uint8_t e = end & 0x1F;
    const int height = bda16(bda::kCharacterHeight);
    const bool emulate = !(bda8(bda::kVideoControl) & 0x01) && height > 8;
    if (emulate && s <= 7 && e <= 7 && s <= e) {
        // CGA-style shapes on 8-line cells: the lower lines move to the bottom of the cell.
        const auto scale = [height](uint8_t v) {
            return static_cast<uint8_t>(v >= 4 ? v + (height - 9) : v);
        };
        s = scale(s);
        e = scale(e);
    }
    crtcWrite(static_cast<uint8_t>(Crtc::CursorStart), static_cast<uint8_t>(s | (start & 0x60)));
    crtcWrite(static_cast<uint8_t>(Crtc::CursorEnd), e);
}

void VgaBios::attributeWrite(uint8_t index, uint8_t value) {
    m_.in8(statusPort());  // reset the flip-flop to the index state
    m_.out8(kAttributePort, index);
    m_.out8(kAttributePort, value);
    m_.in8(statusPort());
    m_.out8(kAttributePort, kAttributePaletteSource);  // give the palette back to the display
}

uint8_t VgaBios::attributeRead(uint8_t index) {
    m_.in8(statusPort());
    m_.out8(kAttributePort, index);
    const uint8_t v = m_.in8(kAttributeReadPort);
    m_.in8(statusPort());
    m_.out8(kAttributePort, kAttributePaletteSource);
    return v;
}

void VgaBios::dacWrite(uint8_t red, uint8_t green, uint8_t blue) {
    if (greySumming()) {
        const auto grey = static_cast<uint8_t>(
            ((red & 0x3F) * 30 + (green & 0x3F) * 59 + (blue & 0x3F) * 11 + 50) / 100);
        red = green = blue = grey;
    }
    m_.out8(kDacDataPort, red);
    m_.out8(kDacDataPort, green);
    m_.out8(kDacDataPort, blue);
}

void VgaBios::palette(Regs& r) {
    const FarPtr table{r.es, r.dx};
    const auto tableByte = [&](uint32_t i) {
        return mem_.read8(FarPtr{table.segment, static_cast<uint16_t>(table.offset + i)});
    };
    // The EGA's BIOS has only the palette register functions, and no way to read them back.
    if (ega() && r.al() > 0x03) return;
    switch (r.al()) {
        case 0x00:  // set one palette register
            attributeWrite(r.bl() & 0x1F, r.bh());
            break;
        case 0x01:  // overscan colour
            attributeWrite(kAttributeOverscan, r.bh());
            break;
        case 0x02:  // all sixteen registers and the overscan colour
            for (uint8_t i = 0; i < 17; ++i)
                attributeWrite(i == 16 ? kAttributeOverscan : i, tableByte(i));
            break;
        case 0x03: {  // blink or bright backgrounds
            // The EGA cannot read its mode control register back: it writes the mode's own.
            const uint8_t mode =
                ega() ? (textMode() ? 0x08 : 0x01) : attributeRead(kAttributeModeControl);
            attributeWrite(kAttributeModeControl,
                           static_cast<uint8_t>(r.bl() ? (mode | kModeControlBlink)
                                                       : (mode & ~kModeControlBlink)));
            break;
        }
        case 0x07:
            r.setBh(attributeRead(r.bl() & 0x1F));
            break;
        case 0x08:
            r.setBh(attributeRead(kAttributeOverscan));
            break;
        case 0x09:
            for (uint8_t i = 0; i < 17; ++i) {
                mem_.write8(FarPtr{table.segment, static_cast<uint16_t>(table.offset + i)},
                            attributeRead(i == 16 ? kAttributeOverscan : i));
            }
            break;
        case 0x10:  // one DAC register
            m_.out8(kDacWriteIndexPort, r.bl());
            dacWrite(r.dh(), r.ch(), r.cl());
            break;
        case 0x12:  // a block of DAC registers from ES:DX
            m_.out8(kDacWriteIndexPort, r.bl());
            for (uint32_t i = 0; i < r.cx; ++i)
                dacWrite(tableByte(i * 3), tableByte(i * 3 + 1), tableByte(i * 3 + 2));
            break;
        case 0x15:  // read one DAC register
            m_.out8(kDacReadIndexPort, r.bl());
            r.setDh(m_.in8(kDacDataPort));
            r.setCh(m_.in8(kDacDataPort));
            r.setCl(m_.in8(kDacDataPort));
            break;
        case 0x17:  // read a block of DAC registers into ES:DX
            m_.out8(kDacReadIndexPort, r.bl());
            for (uint32_t i = 0; i < uint32_t{r.cx} * 3; ++i) {
                mem_.write8(FarPtr{table.segment, static_cast<uint16_t>(table.offset + i)},
                            m_.in8(kDacDataPort));
            }
            break;
        default:
            break;
    }
}

void VgaBios::functionality(Regs& r) {
    if (r.bx != 0) return;
    const FarPtr buf{r.es, r.di};
    const auto put8 = [&](uint16_t o, uint8_t v) {
        mem_.write8(FarPtr{buf.segment, static_cast<uint16_t>(buf.offset + o)}, v);
    };
    for (uint16_t i = 0; i < 64; ++i) put8(i, 0);
    put8(0, kStaticTableOffset & 0xFF);
    put8(1, kStaticTableOffset >> 8);
    put8(2, kRomSegment & 0xFF);
    put8(3, kRomSegment >> 8);
    for (uint16_t i = 0; i < 0x1E; ++i)
        put8(static_cast<uint16_t>(4 + i), bda8(static_cast<uint16_t>(bda::kVideoMode + i)));
    put8(0x22, static_cast<uint8_t>(rows()));
    put8(0x23, static_cast<uint8_t>(bda16(bda::kCharacterHeight)));
    put8(0x25, bda8(bda::kDisplayCombination) == 0x0C ? kDisplayVgaMono : kDisplayVgaColour);
    const uint8_t mode = bda8(bda::kVideoMode);
    const bool colours256 = mode == 0x13 || vga_.bankedMode();
    put8(0x27, colours256 ? 0x00 : mode == 0x07 ? 0x00 : 0x10);
    put8(0x28, colours256 ? 0x01 : 0x00);
    put8(0x29, textMode() ? 8 : 1);                         // pages
    put8(0x2A, mode == 0x12 || vga_.bankedMode() ? 3 : 2);  // 480 or 400 scan lines
    put8(0x31, 3);                                          // 256 KiB of video memory
    r.setAl(0x1B);
}

void VgaBios::writePixel(int x, int y, uint8_t colour) {
    const uint8_t mode = bda8(bda::kVideoMode);
    if (mode == 0x13) {
        // Addressed modulo the 64 KiB window, so no access leaves video memory.
        mem_.write8(FarPtr{0xA000, static_cast<uint16_t>(y * 320 + x)}, colour);
        return;
    }
    if ((mode != 0x10 && mode != 0x12) || x < 0 || y < 0 || x >= 640) return;
    // Planar modes: one bit in each plane; colour bit 7 XORs the pixel in.
    const uint32_t offset = static_cast<uint32_t>(y * 80 + x / 8);
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int p = 0; p < 4; ++p) {
        uint8_t& b = vga_.plane(p, offset);
        const bool on = (colour >> p) & 1;
        if (colour & 0x80) {
            if (on) b ^= bit;
        } else {
            b = static_cast<uint8_t>(on ? (b | bit) : (b & ~bit));
        }
    }
}

uint8_t VgaBios::readPixel(int x, int y) {
    const uint8_t mode = bda8(bda::kVideoMode);
    if (mode == 0x13) return mem_.read8(FarPtr{0xA000, static_cast<uint16_t>(y * 320 + x)});
    if ((mode != 0x10 && mode != 0x12) || x < 0 || y < 0 || x >= 640) return 0;
    const uint32_t offset = static_cast<uint32_t>(y * 80 + x / 8);
    uint8_t colour = 0;
    for (int p = 0; p < 4; ++p) colour |= ((vga_.plane(p, offset) >> (7 - (x & 7))) & 1) << p;
    return colour;
}

void VgaBios::otherFunction(Regs& r) {
    switch (r.ah()) {
        case 0x0C:
            writePixel(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx), r.al());
            break;
        case 0x0D:
            r.setAl(readPixel(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx)));
            break;
        case 0x10:
            palette(r);
            break;
        case 0x11:
            if (r.al() == 0x30) {
                r.cx = bda16(bda::kCharacterHeight);
                r.setDl(bda8(bda::kRowsMinusOne));
            }
            break;
        case 0x12:
            if (r.bl() == 0x10) {
                r.setBh(bda16(bda::kCrtcPort) == kMonoCrtcIndexPort ? 0x01 : 0x00);
                r.setBl(0x03);  // 256 KiB
                r.cx = 0x0009;  // switches: enhanced colour display
            }
            break;
        case 0x1A:  // display combination: the EGA's BIOS does not know this function
            if (!ega() && r.al() == 0x00) {
                r.setAl(0x1A);
                r.bx = bda8(bda::kDisplayCombination) == 0x0C ? kDisplayVgaMono : kDisplayVgaColour;
            }
            break;
        case 0x1B:  // state information: likewise a VGA function
            if (!ega()) functionality(r);
            break;
        default:
            break;
    }
}

}  // namespace

std::unique_ptr<VideoBios> installVgaBios(Machine& machine, Vga& vga) {
    const VgaModel& model = vga.model();
    Memory& memory = machine.memory();
    uint8_t* rom = memory.ram() + kRomBase;
    rom[0] = 0x55;
    rom[1] = 0xAA;
    rom[2] = model.ega ? 0x20 : 0x40;  // 16 or 32 KiB
    if (!model.ega) {
        for (int i = 0; i < 16; ++i) rom[kStaticTableOffset + i] = kStaticFunctionality[i];
    }
    if (model.chip == SvgaChip::Ati) {
        rom[kAtiExtendedPortWord] = SvgaChipset::kAtiExtendedPort & 0xFF;
        rom[kAtiExtendedPortWord + 1] = SvgaChipset::kAtiExtendedPort >> 8;
    }
    memory.setReadOnly(kRomBase, kRomEnd, true);

    auto bios = std::make_unique<VgaBios>(machine, vga);
    bios->install(FarPtr{kRomSegment, kInt10Entry});
    const auto bda8 = [&memory](uint16_t o, uint8_t v) { memory.write8(bda::at(o), v); };
    memory.write16(bda::at(bda::kEquipment), model.monoMonitor ? kEquipmentMono : kEquipmentColour);
    bda8(bda::kVideoSwitches, 0x09);  // enhanced colour display (for the EGA: its switches)
    if (!model.ega) {
        bda8(bda::kVgaFlags,
             static_cast<uint8_t>(kVgaFlags | (model.monoMonitor ? kVgaFlagGreySumming : 0)));
        // Index 0Bh: VGA with a colour monitor; 0Ch: with a monochrome one.
        bda8(bda::kDisplayCombination, model.monoMonitor ? 0x0C : 0x0B);
    }
    bios->setMode(model.monoMonitor ? 0x07 : 0x03);
    return bios;
}

}  // namespace pc
