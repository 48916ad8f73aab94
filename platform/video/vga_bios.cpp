// The VGA's video BIOS: interrupt 10h. It reaches the DAC and the attribute and CRT
// controllers through their ports, as the real ROM does, so palette loads take bus time.

#include "video/vga_bios.h"

#include <memory>

#include "bios/bda.h"
#include "core/machine.h"
#include "video/vga.h"
#include "video/vga_modes.h"

namespace pc {

using namespace vga;

namespace {

constexpr uint16_t kRomSegment = 0xC000;
constexpr uint32_t kRomBase = 0xC0000;
constexpr uint32_t kRomEnd = 0xC8000;
constexpr uint16_t kInt10Entry = 0x0100;
constexpr uint16_t kStaticTableOffset = 0x0040;
// Modes offered, byte 0 bits 0-7 = modes 0-7, byte 1 = modes 8-0Fh, byte 2 bits 0-3 = modes
// 10h-13h; then scan lines, font blocks, and feature bits, as a VGA reports them.
constexpr uint8_t kStaticFunctionality[16] = {0xFF, 0xE0, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x07,
                                              0x02, 0x08, 0xE7, 0x0C, 0x00, 0x00, 0x00, 0x00};

class VgaBios {
  public:
    VgaBios(Machine& m, Vga& vga) : m_(m), vga_(vga), mem_(m.memory()) {}

    void handle(Regs& r);
    void setMode(uint8_t al);

  private:
    // RAII bracket for console work, which is not the program touching the display.
    struct Console {
        explicit Console(Vga& v) : vga(v) { vga.beginConsoleAccess(); }
        ~Console() { vga.endConsoleAccess(); }
        Vga& vga;
    };

    uint8_t bda8(uint16_t o) { return mem_.read8(bda::at(o)); }
    uint16_t bda16(uint16_t o) { return mem_.read16(bda::at(o)); }
    void setBda8(uint16_t o, uint8_t v) { mem_.write8(bda::at(o), v); }
    void setBda16(uint16_t o, uint16_t v) { mem_.write16(bda::at(o), v); }

    bool textMode() { return !vga_.graphicsMode(); }
    int columns() { return bda16(bda::kColumns); }
    int rows() { return bda8(bda::kRowsMinusOne) + 1; }
    uint32_t cellAddress(uint8_t page, int row, int col) {
        return 0xB8000 + uint32_t{page} * bda16(bda::kPageSize) +
               static_cast<uint32_t>((row * columns() + col) * 2);
    }
    void cursor(uint8_t page, int& row, int& col) {
        col = bda8(static_cast<uint16_t>(bda::kCursorPositions + (page & 7) * 2));
        row = bda8(static_cast<uint16_t>(bda::kCursorPositions + (page & 7) * 2 + 1));
    }
    void crtcWrite(Crtc reg, uint8_t value) {
        m_.out8(kCrtcIndexPort, static_cast<uint8_t>(reg));
        m_.out8(kCrtcDataPort, value);
    }

    void setCursorShape(uint8_t start, uint8_t end);
    void setCursorPosition(uint8_t page, int row, int col);
    void scroll(bool up, int lines, uint8_t attr, int top, int left, int bottom, int right);
    void teletype(char ch);
    void palette(Regs& r);
    void functionality(Regs& r);
    void writePixel(int x, int y, uint8_t colour);
    uint8_t readPixel(int x, int y);
    void attributeWrite(uint8_t index, uint8_t value);
    uint8_t attributeRead(uint8_t index);

    Machine& m_;
    Vga& vga_;
    Memory& mem_;
};

void VgaBios::setMode(uint8_t al) {
    const uint8_t mode = al & 0x7F;
    const bool keepMemory = al & 0x80;
    const VgaModeTable* table = findVgaMode(mode);
    if (!table) return;  // not a mode this BIOS offers
    vga_.loadModeTable(*table);
    if (!keepMemory) {
        if (table->text) {
            vga_.clearMemory(' ', 0x07, 0, 0);
        } else {
            vga_.clearMemory(0, 0, 0, 0);
        }
    }
    vga_.dac().load(table->text ? defaultDacForTextModes() : defaultDacFor256Colours());
    setBda8(bda::kVideoMode, mode);
    setBda16(bda::kColumns, static_cast<uint16_t>(table->columns));
    setBda16(bda::kPageSize, table->pageSize);
    setBda16(bda::kPageStart, 0);
    for (uint16_t p = 0; p < 8; ++p)
        setBda16(static_cast<uint16_t>(bda::kCursorPositions + p * 2), 0);
    setBda16(bda::kCursorShape, 0x0607);
    setBda8(bda::kActivePage, 0);
    setBda16(bda::kCrtcPort, kCrtcIndexPort);
    setBda8(bda::kModeControl, table->text ? 0x29 : 0x09);
    setBda8(bda::kColourPalette, table->text ? 0x30 : 0x3F);
    setBda8(bda::kRowsMinusOne, static_cast<uint8_t>(table->rows - 1));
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
    crtcWrite(Crtc::CursorStart, static_cast<uint8_t>(s | (start & 0x60)));
    crtcWrite(Crtc::CursorEnd, e);
}

void VgaBios::setCursorPosition(uint8_t page, int row, int col) {
    page &= 7;
    setBda8(static_cast<uint16_t>(bda::kCursorPositions + page * 2), static_cast<uint8_t>(col));
    setBda8(static_cast<uint16_t>(bda::kCursorPositions + page * 2 + 1), static_cast<uint8_t>(row));
    if (page != bda8(bda::kActivePage)) return;
    const uint16_t location =
        static_cast<uint16_t>(page * bda16(bda::kPageSize) / 2 + row * columns() + col);
    crtcWrite(Crtc::CursorLocationHigh, static_cast<uint8_t>(location >> 8));
    crtcWrite(Crtc::CursorLocationLow, static_cast<uint8_t>(location));
}

void VgaBios::scroll(bool up, int lines, uint8_t attr, int top, int left, int bottom, int right) {
    if (!textMode()) return;
    bottom = std::min(bottom, rows() - 1);
    right = std::min(right, columns() - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (lines <= 0 || lines > height) lines = height;
    const uint8_t page = bda8(bda::kActivePage);
    for (int i = 0; i < height; ++i) {
        const int row = up ? top + i : bottom - i;
        const int from = up ? row + lines : row - lines;
        const bool blank = up ? from > bottom : from < top;
        for (int col = left; col <= right; ++col) {
            const uint32_t dst = cellAddress(page, row, col);
            if (blank) {
                mem_.write16(dst, static_cast<uint16_t>((attr << 8) | ' '));
            } else {
                mem_.write16(dst, mem_.read16(cellAddress(page, from, col)));
            }
        }
    }
}

void VgaBios::teletype(char chr) {
    const uint8_t ch = static_cast<uint8_t>(chr);
    const uint8_t page = bda8(bda::kActivePage);
    int row, col;
    cursor(page, row, col);
    switch (ch) {
        case 0x07:  // bell: the virtual PC has no speaker
            return;
        case 0x08:
            if (col > 0) --col;
            break;
        case 0x0A:
            ++row;
            break;
        case 0x0D:
            col = 0;
            break;
        default:
            if (textMode()) mem_.write8(cellAddress(page, row, col), ch);
            if (++col >= columns()) {
                col = 0;
                ++row;
            }
            break;
    }
    if (row >= rows()) {
        // The new bottom line takes the colour of the cell the cursor is on.
        row = rows() - 1;
        const uint8_t attr = textMode() ? mem_.read8(cellAddress(page, row, col) + 1) : 0;
        scroll(true, 1, attr, 0, 0, rows() - 1, columns() - 1);
    }
    setCursorPosition(page, row, col);
}

void VgaBios::attributeWrite(uint8_t index, uint8_t value) {
    m_.in8(kInputStatus1Port);  // reset the flip-flop to the index state
    m_.out8(kAttributePort, index);
    m_.out8(kAttributePort, value);
    m_.in8(kInputStatus1Port);
    m_.out8(kAttributePort, kAttributePaletteSource);  // give the palette back to the display
}

uint8_t VgaBios::attributeRead(uint8_t index) {
    m_.in8(kInputStatus1Port);
    m_.out8(kAttributePort, index);
    const uint8_t v = m_.in8(kAttributeReadPort);
    m_.in8(kInputStatus1Port);
    m_.out8(kAttributePort, kAttributePaletteSource);
    return v;
}

void VgaBios::palette(Regs& r) {
    const FarPtr table{r.es, r.dx};
    switch (r.al()) {
        case 0x00:  // set one palette register
            attributeWrite(r.bl() & 0x1F, r.bh());
            break;
        case 0x01:  // overscan colour
            attributeWrite(kAttributeOverscan, r.bh());
            break;
        case 0x02:  // all sixteen registers and the overscan colour
            for (uint8_t i = 0; i < 17; ++i) {
                const uint8_t v =
                    mem_.read8(FarPtr{table.segment, static_cast<uint16_t>(table.offset + i)});
                attributeWrite(i == 16 ? kAttributeOverscan : i, v);
            }
            break;
        case 0x03: {  // blink or bright backgrounds
            const uint8_t mode = attributeRead(kAttributeModeControl);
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
            m_.out8(kDacDataPort, r.dh());
            m_.out8(kDacDataPort, r.ch());
            m_.out8(kDacDataPort, r.cl());
            break;
        case 0x12:  // a block of DAC registers from ES:DX
            m_.out8(kDacWriteIndexPort, r.bl());
            for (uint32_t i = 0; i < uint32_t{r.cx} * 3; ++i) {
                m_.out8(kDacDataPort,
                        mem_.read8(FarPtr{table.segment, static_cast<uint16_t>(table.offset + i)}));
            }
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
    put8(0x25, 0x08);  // active display: VGA with colour monitor
    const bool colours256 = bda8(bda::kVideoMode) == 0x13;
    put8(0x27, colours256 ? 0x00 : 0x10);
    put8(0x28, colours256 ? 0x01 : 0x00);
    put8(0x29, textMode() ? 8 : 1);  // pages
    put8(0x2A, 2);                   // 400 scan lines
    put8(0x31, 3);                   // 256 KiB of video memory
    r.setAl(0x1B);
}

void VgaBios::writePixel(int x, int y, uint8_t colour) {
    if (bda8(bda::kVideoMode) != 0x13) return;
    // Addressed modulo the 64 KiB window, so no access leaves video memory.
    const uint16_t offset = static_cast<uint16_t>(y * 320 + x);
    mem_.write8(FarPtr{0xA000, offset}, colour);
}

uint8_t VgaBios::readPixel(int x, int y) {
    if (bda8(bda::kVideoMode) != 0x13) return 0;
    return mem_.read8(FarPtr{0xA000, static_cast<uint16_t>(y * 320 + x)});
}

void VgaBios::handle(Regs& r) {
    switch (r.ah()) {
        case 0x00:
            setMode(r.al());
            m_.displayTouched();
            break;
        case 0x01: {
            Console c(vga_);
            setCursorShape(r.ch(), r.cl());
            break;
        }
        case 0x02: {
            Console c(vga_);
            setCursorPosition(r.bh(), r.dh(), r.dl());
            break;
        }
        case 0x03: {
            int row, col;
            cursor(r.bh(), row, col);
            r.dx = static_cast<uint16_t>((row << 8) | col);
            r.cx = bda16(bda::kCursorShape);
            break;
        }
        case 0x05:
            if (r.al() < 8) setBda8(bda::kActivePage, r.al());
            break;
        case 0x06:
        case 0x07: {
            Console c(vga_);
            scroll(r.ah() == 0x06, r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
            break;
        }
        case 0x08: {
            int row, col;
            cursor(r.bh(), row, col);
            r.ax = textMode() ? mem_.read16(cellAddress(r.bh(), row, col)) : 0;
            break;
        }
        case 0x09:
        case 0x0A: {
            if (!textMode()) break;
            Console c(vga_);
            int row, col;
            cursor(r.bh(), row, col);
            uint32_t cell = cellAddress(r.bh(), row, col);
            for (uint16_t i = 0; i < r.cx; ++i, cell += 2) {
                mem_.write8(cell, r.al());
                if (r.ah() == 0x09) mem_.write8(cell + 1, r.bl());
            }
            break;
        }
        case 0x0C:
            writePixel(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx), r.al());
            break;
        case 0x0D:
            r.setAl(readPixel(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx)));
            break;
        case 0x0E: {
            Console c(vga_);
            teletype(static_cast<char>(r.al()));
            break;
        }
        case 0x0F:
            r.setAl(bda8(bda::kVideoMode));
            r.setAh(static_cast<uint8_t>(columns()));
            r.setBh(bda8(bda::kActivePage));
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
                r.setBh(0x00);  // colour
                r.setBl(0x03);  // 256 KiB
                r.cx = 0x0009;
            }
            break;
        case 0x1A:
            if (r.al() == 0x00) {
                r.setAl(0x1A);
                r.bx = 0x0008;
            }
            break;
        case 0x1B:
            functionality(r);
            break;
        default:
            break;
    }
}

}  // namespace

void installVgaBios(Machine& machine, Vga& vga) {
    Memory& memory = machine.memory();
    uint8_t* rom = memory.ram() + kRomBase;
    rom[0] = 0x55;
    rom[1] = 0xAA;
    rom[2] = 0x40;  // 32 KiB
    for (int i = 0; i < 16; ++i) rom[kStaticTableOffset + i] = kStaticFunctionality[i];
    memory.setReadOnly(kRomBase, kRomEnd, true);

    auto bios = std::make_shared<VgaBios>(machine, vga);
    const FarPtr entry{kRomSegment, kInt10Entry};
    machine.installCodeAt(entry, [bios](Regs& r) { bios->handle(r); });
    machine.setVector(0x10, entry);
    machine.memory().write16(bda::at(bda::kEquipment), 0x0021);  // colour 80x25, diskette
    bios->setMode(0x03);
}

}  // namespace pc
