#pragma once
// The handful of BIOS, DOS and port operations starshow makes, each as one small call on the
// machine: the video BIOS (modes, cursor, cells, pixels), the BIOS keyboard service, the
// retrace wait and the millisecond delay.

#include <cstdint>

namespace pc {
class Machine;
}

namespace starshow {

inline constexpr uint8_t kTextMode = 0x03;
inline constexpr uint8_t kGraphicsMode = 0x13;

// The CPU busy for that many milliseconds; interrupts are served meanwhile.
void delayMs(pc::Machine& machine, uint16_t pauseMs);

// Polls the input status until a vertical retrace is under way, then until it is over: begun
// during a retrace it returns as that one ends, begun outside one as the next ends.
void waitForRetraceEnd(pc::Machine& machine);

// int 10h AH=00h.
void setVideoMode(pc::Machine& machine, uint8_t mode);

// int 10h AH=0Fh: the current mode and the active page.
struct VideoState {
    uint8_t mode;
    uint8_t page;
};
VideoState videoState(pc::Machine& machine);

// int 10h AH=08h: the attribute of the cell under the cursor of the page.
uint8_t attributeAtCursor(pc::Machine& machine, uint8_t page);

// int 10h AH=02h / the BIOS data area: the cursor of page 0, row and column from 0.
void setCursorPosition(pc::Machine& machine, uint8_t row, uint8_t column);
struct CursorPosition {
    uint8_t row;
    uint8_t column;
};
CursorPosition cursorPosition(pc::Machine& machine);

// int 10h AH=01h.
void setCursorShape(pc::Machine& machine, uint8_t startLine, uint8_t endLine);

// int 10h AH=09h at the cursor of page 0, one cell.
void writeCellAtCursor(pc::Machine& machine, uint8_t character, uint8_t attribute);

// int 10h AH=06h: the whole screen moves up one row; the new bottom row is blank in attribute.
void scrollScreenUp(pc::Machine& machine, uint8_t attribute);

// int 10h AH=0Dh / AH=0Ch. Columns and rows go to the BIOS as they are, out of range or not.
uint8_t readPixel(pc::Machine& machine, int16_t x, int16_t y);
void writePixel(pc::Machine& machine, int16_t x, int16_t y, uint8_t colour);

// int 16h AH=01h: true when the BIOS has a keystroke for the program; nothing is removed.
bool keystrokeAvailable(pc::Machine& machine);
// int 16h AH=00h: waits for a keystroke and removes it.
uint16_t readKeystroke(pc::Machine& machine);

}  // namespace starshow
