#pragma once
// Character cells as every text mode draws them: the ROM font that fits the cell height, the
// ninth column of 9-dot cells, and the rows of a glyph as the dots of one scan line.

#include <cstdint>

namespace pc {

// Dots of character `ch` at scan line `row` of its cell, leftmost dot in bit 8 (bit 0 is the
// ninth column, lit only for the line-drawing characters C0h-DFh when `lineGraphics`). The
// font is the 8x8, 8x14 or 8x16 one that fits `cellHeight`; rows below the glyph are blank.
uint16_t glyphDots(uint8_t ch, int row, int cellHeight, bool lineGraphics);

// How long blinking text and the cursor stay on and off, in frames.
constexpr int kAttributeBlinkFrames = 16;
constexpr int kCursorBlinkFrames = 8;

}  // namespace pc
