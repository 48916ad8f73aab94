/*
 * Wraps the BIOS video and keyboard interrupts and two timing primitives as plain calls on the
 * machine. Each video call fills a fresh register set, issues int 10h through videoCall and reads
 * its results from the returned copy. Screen and cursor calls address page 0, except
 * attributeAtCursor, which takes its page.
 */
#include "starshow/pc_services.h"

#include "core/machine.h"
#include "video/vga_registers.h"

namespace starshow {

namespace {

constexpr uint8_t kVideoBios = 0x10;
constexpr uint8_t kKeyboardBios = 0x16;
constexpr uint16_t kInputStatusPort = pc::vga::kInputStatus1Port;
constexpr uint8_t kVerticalRetrace = pc::vga::kStatusVerticalRetrace;
constexpr uint8_t kPage = 0;
constexpr uint16_t kBottomRightCell = 0x184F;  // row 24, column 79

// Takes the registers by value and returns them after the interrupt, so callers read results from
// the return value.
pc::Regs videoCall(pc::Machine& machine, pc::Regs regs) {
    machine.interrupt(kVideoBios, regs);
    return regs;
}

}  // namespace

void delayMs(pc::Machine& machine, uint16_t pauseMs) {
    machine.elapse(pauseMs * pc::kNsPerMs);
}

void waitForRetraceEnd(pc::Machine& machine) {
    machine.waitPort(kInputStatusPort, kVerticalRetrace, kVerticalRetrace);
    machine.waitPort(kInputStatusPort, kVerticalRetrace, 0);
}

void setVideoMode(pc::Machine& machine, uint8_t mode) {
    pc::Regs r;
    // AX = mode leaves AH at 0, the set-mode function, with the mode in AL.
    r.ax = mode;
    videoCall(machine, r);
}

VideoState videoState(pc::Machine& machine) {
    pc::Regs r;
    r.setAh(0x0F);
    r = videoCall(machine, r);
    return VideoState{r.al(), r.bh()};
}

uint8_t attributeAtCursor(pc::Machine& machine, uint8_t page) {
    pc::Regs r;
    r.setAh(0x08);
    r.setBh(page);
    return videoCall(machine, r).ah();
}

void setCursorPosition(pc::Machine& machine, uint8_t row, uint8_t column) {
    pc::Regs r;
    r.setAh(0x02);
    r.setBh(kPage);
    r.setDh(row);
    r.setDl(column);
    videoCall(machine, r);
}

CursorPosition cursorPosition(pc::Machine& machine) {
    pc::Regs r;
    r.setAh(0x03);
    r.setBh(kPage);
    r = videoCall(machine, r);
    // DH is the row and DL the column, both from 0; the bottom-right cell reads 18h and 4Fh.
    return CursorPosition{r.dh(), r.dl()};
}

void setCursorShape(pc::Machine& machine, uint8_t startLine, uint8_t endLine) {
    pc::Regs r;
    r.setAh(0x01);
    r.setCh(startLine);
    r.setCl(endLine);
    videoCall(machine, r);
}

void writeCellAtCursor(pc::Machine& machine, uint8_t character, uint8_t attribute) {
    pc::Regs r;
    r.setAh(0x09);
    r.setAl(character);
    r.setBh(kPage);
    r.setBl(attribute);
    // CX = 1 writes the cell once; AH 09h does not move the cursor, so the caller advances it.
    r.cx = 1;
    videoCall(machine, r);
}

void scrollScreenUp(pc::Machine& machine, uint8_t attribute) {
    pc::Regs r;
    r.setAh(0x06);
    // AL = 1 scrolls by one row; CX = 0 and DX = 184Fh bound the window from row 0 column 0 to row
    // 24 column 79.
    r.setAl(1);
    r.setBh(attribute);
    r.cx = 0;
    r.dx = kBottomRightCell;
    videoCall(machine, r);
}

uint8_t readPixel(pc::Machine& machine, int16_t x, int16_t y) {
    pc::Regs r;
    r.setAh(0x0D);
    r.setBh(kPage);
    // Negative columns go as large unsigned values: -1 becomes 65535.
    r.cx = static_cast<uint16_t>(x);
    r.dx = static_cast<uint16_t>(y);
    return videoCall(machine, r).al();
}

void writePixel(pc::Machine& machine, int16_t x, int16_t y, uint8_t colour) {
    pc::Regs r;
    r.setAh(0x0C);
    r.setAl(colour);
    r.setBh(kPage);
    r.cx = static_cast<uint16_t>(x);
    r.dx = static_cast<uint16_t>(y);
    videoCall(machine, r);
}

bool keystrokeAvailable(pc::Machine& machine) {
    pc::Regs r;
    r.setAh(0x01);
    machine.interrupt(kKeyboardBios, r);
    // AH 01h signals an empty buffer with ZF set, so a clear zero flag means a keystroke waits.
    return !r.zero;
}

uint16_t readKeystroke(pc::Machine& machine) {
    pc::Regs r;
    r.setAh(0x00);
    machine.interrupt(kKeyboardBios, r);
    return r.ax;
}

}  // namespace starshow
