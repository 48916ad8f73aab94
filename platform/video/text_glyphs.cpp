#include "video/text_glyphs.h"

#include "video/fonts.h"

namespace pc {

uint16_t glyphDots(uint8_t ch, int row, int cellHeight, bool lineGraphics) {
    const uint8_t* font = kVgaFont8x16.data();
    int fontHeight = 16;
    if (cellHeight <= 8) {
        font = kFont8x8.data();
        fontHeight = 8;
    } else if (cellHeight <= 14) {
        font = kFont8x14.data();
        fontHeight = 14;
    }
    if (row < 0 || row >= fontHeight) return 0;
    uint16_t dots = static_cast<uint16_t>(font[ch * fontHeight + row] << 1);
    if (lineGraphics && ch >= 0xC0 && ch <= 0xDF) dots |= (dots >> 1) & 1;
    return dots;
}

}  // namespace pc
