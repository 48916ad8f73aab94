/*
 * Performs the display operations on the machine. BIOS interrupt 10h sets modes and moves the
 * whole DAC as a block, while direct port writes cover DAC ranges and CRTC registers, and a port
 * poll finds the retrace. Each CRTC write sends an index and then a value. setLineCompare relies
 * on readCrtc leaving the index selected, so its data-port writes land in the register it has just
 * read.
 */
#include "scroller/screen.h"

#include "core/machine.h"
#include "video/vga_registers.h"

namespace scroller {
namespace {

using pc::vga::Crtc;
using pc::vga::kCrtcDataPort;
using pc::vga::kCrtcIndexPort;
using pc::vga::kDacDataPort;
using pc::vga::kDacWriteIndexPort;
using pc::vga::kInputStatus1Port;
using pc::vga::kMaxScanLineCompare9;
using pc::vga::kOverflowLineCompare8;
using pc::vga::kStatusVerticalRetrace;

constexpr uint8_t kVideoBios = 0x10;
constexpr uint16_t kWriteDacBlock = 0x1012;
constexpr uint16_t kReadDacBlock = 0x1017;
constexpr uint16_t kDacRegisters = 256;
constexpr uint16_t kLineCompareBit8 = 0x100;

uint8_t index(Crtc r) {
    return static_cast<uint8_t>(r);
}

}  // namespace

Screen::Screen(pc::Machine& machine) : m_(machine), memory_(machine.memory()) {}

void Screen::setMode(uint8_t mode) {
    pc::Regs r;
    // AH is 0, the set-mode function, and AL holds the mode number.
    r.ax = mode;
    m_.interrupt(kVideoBios, r);
}

void Screen::waitRetraceStart() {
    m_.waitPort(kInputStatus1Port, kStatusVerticalRetrace, 0);
    m_.waitPort(kInputStatus1Port, kStatusVerticalRetrace, kStatusVerticalRetrace);
}

void Screen::writeDac(pc::FarPtr table) {
    pc::Regs r;
    r.ax = kWriteDacBlock;
    // BX 0 and CX 256 cover every DAC register from the first, and ES:DX points at the 768-byte
    // table.
    r.bx = 0;
    r.cx = kDacRegisters;
    r.es = table.segment;
    r.dx = table.offset;
    m_.interrupt(kVideoBios, r);
}

void Screen::readDac(pc::FarPtr table) {
    pc::Regs r;
    r.ax = kReadDacBlock;
    r.bx = 0;
    r.cx = kDacRegisters;
    r.es = table.segment;
    r.dx = table.offset;
    m_.interrupt(kVideoBios, r);
}

void Screen::writeDacRegisters(uint8_t first, pc::FarPtr bytes, uint16_t byteCount) {
    pc::Memory& memory = m_.memory();
    // The DAC moves to the next register after every three data bytes, so byteCount should be a
    // multiple of three.
    m_.out8(kDacWriteIndexPort, first);
    for (uint16_t i = 0; i < byteCount; ++i) {
        m_.out8(kDacDataPort,
                memory.read8(pc::FarPtr{bytes.segment, static_cast<uint16_t>(bytes.offset + i)}));
    }
}

void Screen::setStartAddress(uint16_t address) {
    // The high byte goes first, then the low one; for example, address 0x1234 writes 0x12 and then
    // 0x34.
    writeCrtc(index(Crtc::StartAddressHigh), static_cast<uint8_t>(address >> 8));
    writeCrtc(index(Crtc::StartAddressLow), static_cast<uint8_t>(address));
}

void Screen::setLineCompare(uint16_t line) {
    writeCrtc(index(Crtc::LineCompare), static_cast<uint8_t>(line));
    uint8_t overflow = readCrtc(index(Crtc::Overflow));
    overflow = static_cast<uint8_t>((overflow & ~kOverflowLineCompare8) |
                                    ((line & kLineCompareBit8) ? kOverflowLineCompare8 : 0));
    m_.out8(kCrtcDataPort, overflow);
    const uint8_t maxScan = readCrtc(index(Crtc::MaxScanLine));
    m_.out8(kCrtcDataPort, static_cast<uint8_t>(maxScan & ~kMaxScanLineCompare9));
}

void Screen::writeCrtc(uint8_t crtcIndex, uint8_t value) {
    m_.out8(kCrtcIndexPort, crtcIndex);
    m_.out8(kCrtcDataPort, value);
}

// Leaves the index register pointing at `crtcIndex`, so a write to the data port that follows
// goes back to the same register.
uint8_t Screen::readCrtc(uint8_t crtcIndex) {
    m_.out8(kCrtcIndexPort, crtcIndex);
    return m_.in8(kCrtcDataPort);
}

}  // namespace scroller
