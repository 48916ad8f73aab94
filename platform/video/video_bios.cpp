#include "video/video_bios.h"

#include <algorithm>

#include "core/machine.h"
#include "video/video_card.h"

namespace pc {

namespace {
constexpr uint8_t kCrtcCursorStart = 0x0A;
constexpr uint8_t kCrtcCursorEnd = 0x0B;
constexpr uint8_t kCrtcCursorHigh = 0x0E;
constexpr uint8_t kCrtcCursorLow = 0x0F;
}  // namespace

VideoBios::VideoBios(Machine& machine, VideoCard& card)
    : m_(machine), card_(card), mem_(machine.memory()) {}

void VideoBios::install(FarPtr entry) {
    m_.installCodeAt(entry, [this](Regs& r) { handle(r); });
    m_.setVector(0x10, entry);
}

void VideoBios::crtcWrite(uint8_t index, uint8_t value) {
    const uint16_t port = bda16(bda::kCrtcPort);
    m_.out8(port, index);
    m_.out8(static_cast<uint16_t>(port + 1), value);
}

void VideoBios::resetConsoleState(uint8_t mode, int cols, int rowCount, uint16_t pageSize,
                                  uint16_t crtcPort) {
    setBda8(bda::kVideoMode, mode);
    setBda16(bda::kColumns, static_cast<uint16_t>(cols));
    setBda16(bda::kPageSize, pageSize);
    setBda16(bda::kPageStart, 0);
    for (uint16_t p = 0; p < 8; ++p)
        setBda16(static_cast<uint16_t>(bda::kCursorPositions + p * 2), 0);
    setBda8(bda::kActivePage, 0);
    setBda16(bda::kCrtcPort, crtcPort);
    setBda8(bda::kRowsMinusOne, static_cast<uint8_t>(rowCount - 1));
}

void VideoBios::setCursorShape(uint8_t start, uint8_t end) {
    setBda16(bda::kCursorShape, static_cast<uint16_t>((start << 8) | end));
    crtcWrite(kCrtcCursorStart, start);
    crtcWrite(kCrtcCursorEnd, end);
}

void VideoBios::setCursorPosition(uint8_t page, int row, int col) {
    page &= 7;
    setBda8(static_cast<uint16_t>(bda::kCursorPositions + page * 2), static_cast<uint8_t>(col));
    setBda8(static_cast<uint16_t>(bda::kCursorPositions + page * 2 + 1), static_cast<uint8_t>(row));
    if (page != bda8(bda::kActivePage)) return;
    const uint16_t location =
        static_cast<uint16_t>(page * bda16(bda::kPageSize) / 2 + row * columns() + col);
    crtcWrite(kCrtcCursorHigh, static_cast<uint8_t>(location >> 8));
    crtcWrite(kCrtcCursorLow, static_cast<uint8_t>(location));
}

void VideoBios::scroll(bool up, int lines, uint8_t attr, int top, int left, int bottom, int right) {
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

void VideoBios::teletype(uint8_t ch) {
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

void VideoBios::handle(Regs& r) {
    switch (r.ah()) {
        case 0x00:
            setMode(r.al());
            m_.displayTouched();
            break;
        case 0x01: {
            ConsoleAccess c(card_);
            setCursorShape(r.ch(), r.cl());
            break;
        }
        case 0x02: {
            ConsoleAccess c(card_);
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
            ConsoleAccess c(card_);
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
            ConsoleAccess c(card_);
            int row, col;
            cursor(r.bh(), row, col);
            uint32_t cell = cellAddress(r.bh(), row, col);
            for (uint16_t i = 0; i < r.cx; ++i, cell += 2) {
                mem_.write8(cell, r.al());
                if (r.ah() == 0x09) mem_.write8(cell + 1, r.bl());
            }
            break;
        }
        case 0x0E: {
            ConsoleAccess c(card_);
            teletype(r.al());
            break;
        }
        case 0x0F:
            r.setAl(bda8(bda::kVideoMode));
            r.setAh(static_cast<uint8_t>(columns()));
            r.setBh(bda8(bda::kActivePage));
            break;
        default:
            otherFunction(r);
            break;
    }
}

}  // namespace pc
