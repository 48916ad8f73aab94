#pragma once
// Builds scroller's three blocks from their sources and refuses any source that breaks a limit
// the program trusts, with one line naming the file, the place and the limit.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/indexed_image.h"
#include "content/text_screen.h"
#include "scroller/layout.h"
#include "scroller/scroll_text_source.h"
#include "scroller/settings.h"

namespace scroller_tool {

// The font sheet's glyph grid: cell (i, j) has its top-left pixel at x = 1 + 24 i,
// y = 1 + 24 j.
inline constexpr int kCellOriginPx = 1;
inline constexpr int kCellPitchPx = 24;
// The characters of the sheet, row by row, in cell order.
inline constexpr std::array<const char*, 4> kGlyphRows = {"ABCDEFGHIJKLM", "NOPQRSTUVWXYZ",
                                                          "0123456789!?", "*(),. "};

// The glyphs as a refusal lists them.
inline constexpr const char* kGlyphList =
    "A-Z (a-z show as capitals), 0-9, ! ? * ( ) , . and space";

// What scroller-blocks reads of the font sheet and the picture: exactly mode 13h's 320x200.
inline constexpr content::PictureLimit kSheetLimit{scroller::layout::kScreenWidthPx,
                                                   scroller::layout::kScreenHeightPx,
                                                   "it must be exactly 320x200"};

// glyphOffsets: the sheet offset of each byte value's glyph (lower-case letters share the
// upper-case cells; bytes without a cell use offset 0).
std::array<uint16_t, scroller::layout::config::kGlyphTableEntries> glyphOffsets();

// Whether the byte has a cell of its own on the sheet (lower-case letters: their capital's).
bool hasGlyph(uint8_t byte);

// The sheet's pixels, verbatim: 64000 bytes.
std::vector<uint8_t> buildFontSheet(const content::IndexedImage& sheet, const std::string& source);

// Six zero bytes, the palette in the DAC's 6 bits (missing entries 0) and the picture.
std::vector<uint8_t> buildPictureBlock(const content::IndexedImage& picture,
                                       const std::string& source);

// The configuration block: settings, tables, scroll text, exit screen and the starting values
// of its working storage.
std::vector<uint8_t> buildIntroConfig(const Settings& settings, const ScrollTextSource& text,
                                      const content::TextScreen& exitScreen);

// The exit screen a settings file without `exitScreen` gets: spaces in bright white on black.
content::TextScreen defaultExitScreen();

}  // namespace scroller_tool
