#pragma once
// The part of interrupt 10h that every video BIOS of the period has in common: the text
// console (cursor, scrolling, characters, teletype) kept in the BIOS data area and reached
// through the CRT controller whose port the data area names. Each card's BIOS adds its mode
// set and the functions only it offers.

#include <cstdint>

#include "bios/bda.h"
#include "core/memory.h"
#include "core/regs.h"

namespace pc {

class Machine;
class VideoCard;

class VideoBios {
  public:
    VideoBios(Machine& machine, VideoCard& card);
    virtual ~VideoBios() = default;
    VideoBios(const VideoBios&) = delete;
    VideoBios& operator=(const VideoBios&) = delete;

    // Interrupt 10h.
    void handle(Regs& r);
    // AH=00h: AL is the mode, bit 7 set keeps video memory.
    virtual void setMode(uint8_t al) = 0;

    // Installs `handle` at `entry` and points interrupt 10h there.
    void install(FarPtr entry);

  protected:
    // Functions beyond the common text console (AH=0Bh, 0Ch, 0Dh, 10h and up); unknown ones
    // return with the registers unchanged, as on the real ROMs.
    virtual void otherFunction(Regs& /*r*/) {}
    // AH=01h. The default programs the CRT controller with the lines as given.
    virtual void setCursorShape(uint8_t start, uint8_t end);
    // Whether the current mode shows text (the console writes characters only then).
    virtual bool textMode() = 0;

    uint8_t bda8(uint16_t o) { return mem_.read8(bda::at(o)); }
    uint16_t bda16(uint16_t o) { return mem_.read16(bda::at(o)); }
    void setBda8(uint16_t o, uint8_t v) { mem_.write8(bda::at(o), v); }
    void setBda16(uint16_t o, uint16_t v) { mem_.write16(bda::at(o), v); }

    // The mode's text memory: B000h for the monochrome mode 07h, B800h for the others.
    uint32_t textBase() { return bda8(bda::kVideoMode) == 0x07 ? 0xB0000 : 0xB8000; }
    int columns() { return bda16(bda::kColumns); }
    int rows() { return bda8(bda::kRowsMinusOne) + 1; }
    uint32_t cellAddress(uint8_t page, int row, int col) {
        return textBase() + uint32_t{page} * bda16(bda::kPageSize) +
               static_cast<uint32_t>((row * columns() + col) * 2);
    }
    void cursor(uint8_t page, int& row, int& col) {
        col = bda8(static_cast<uint16_t>(bda::kCursorPositions + (page & 7) * 2));
        row = bda8(static_cast<uint16_t>(bda::kCursorPositions + (page & 7) * 2 + 1));
    }
    // Writes a CRT controller register at the port the data area names (3B4h or 3D4h).
    void crtcWrite(uint8_t index, uint8_t value);
    // The data area fields every mode set fills: mode, geometry, cursor and page.
    void resetConsoleState(uint8_t mode, int columns, int rows, uint16_t pageSize,
                           uint16_t crtcPort);

    Machine& m_;
    VideoCard& card_;
    Memory& mem_;

  private:
    void setCursorPosition(uint8_t page, int row, int col);
    void scroll(bool up, int lines, uint8_t attr, int top, int left, int bottom, int right);
    void teletype(uint8_t ch);
};

}  // namespace pc
