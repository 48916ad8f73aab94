#pragma once
// The byte layout of scroller's three built-in blocks: the font sheet, the configuration block
// with its tables, scroll text, exit screen and working storage, and the picture block with its
// palette. The program reads and writes the blocks at these offsets; the block converter lays
// them out by the same numbers. Words are little-endian.

#include <cstdint>

namespace scroller::layout {

// ---- Shared shapes -----------------------------------------------------------------------
inline constexpr uint16_t kScreenWidthPx = 320;
inline constexpr uint16_t kScreenHeightPx = 200;
inline constexpr uint16_t kChunkyBytes = 64000;  // 320x200, one byte a pixel
inline constexpr uint16_t kPaletteBytes = 768;   // 256 colours of red, green, blue
inline constexpr uint16_t kColourBytes = 3;
inline constexpr uint16_t kTextScreenBytes = 4000;  // 80x25 cells of character, attribute

// ---- FontSheet: a 320x200 sheet of glyphs, addressed by the offset of a glyph's top-left
// pixel (y * 320 + x). ---------------------------------------------------------------------
inline constexpr uint32_t kFontSheetBytes = kChunkyBytes;

// ---- PictureBlock ------------------------------------------------------------------------
namespace picture {
inline constexpr uint16_t kSourcePalette = 0x0006;  // DacPalette
inline constexpr uint16_t kPicture = 0x0306;        // ChunkyPicture
inline constexpr uint32_t kBlockBytes = 64774;
}  // namespace picture

// ---- IntroConfig -------------------------------------------------------------------------
namespace config {
inline constexpr uint16_t kIdentification = 0x000F;  // 32 bytes of text, never read
inline constexpr uint16_t kIdentificationBytes = 32;
inline constexpr uint16_t kTextIndex = 0x002F;   // word: scroll-text byte read last
inline constexpr uint16_t kUnread0031 = 0x0031;  // word
inline constexpr uint16_t kSinceGlyph = 0x0033;  // byte: pixels scrolled since the last glyph
inline constexpr uint16_t kFadePalette = 0x0034;
inline constexpr uint16_t kFadeTarget = 0x0334;
inline constexpr uint16_t kFadeOutSteps = 0x0634;  // byte
inline constexpr uint16_t kFadeInSteps = 0x0635;   // byte
inline constexpr uint16_t kUnread0636 = 0x0636;    // byte
inline constexpr uint16_t kCyclePalette = 0x0637;
inline constexpr uint16_t kTileIndex = 0x0937;  // word
inline constexpr uint16_t kTileMode = 0x0939;   // byte: 0 reveal, 1 clear
inline constexpr uint16_t kScrollBuffer = 0x093A;
inline constexpr uint16_t kScrollBufferBytes = 32000;
inline constexpr uint16_t kUnread863A = 0x863A;         // word
inline constexpr uint16_t kRangeCountdown = 0x863C;     // 20 words
inline constexpr uint16_t kColourCopyScratch = 0x8664;  // 5 words
inline constexpr uint16_t kSplitLine = 0x866E;          // signed word
inline constexpr uint16_t kUnread8670 = 0x8670;         // 312 bytes
inline constexpr uint16_t kUnread8670Bytes = 312;
inline constexpr uint16_t kCutMarker = 0x87A8;  // "CUT"
inline constexpr uint16_t kExitMessage = 0x87AB;
inline constexpr uint16_t kExitMessageBytes = 50;
inline constexpr uint16_t kEntryTileOrder = 0x87DD;
inline constexpr uint16_t kExitTileOrder = 0x887D;
inline constexpr uint16_t kPreEffect = 0x891D;       // byte
inline constexpr uint16_t kEntryEffect = 0x891E;     // byte
inline constexpr uint16_t kExitEffect = 0x891F;      // byte
inline constexpr uint16_t kEntrySlideStep = 0x8920;  // word
inline constexpr uint16_t kExitSlideStep = 0x8922;   // word
inline constexpr uint16_t kLastRange = 0x8924;       // signed word
inline constexpr uint16_t kRangeFirst = 0x8926;      // 20 words each, from here on
inline constexpr uint16_t kRangeStart = 0x894E;
inline constexpr uint16_t kRangeEnd = 0x8976;
inline constexpr uint16_t kRangeLength = 0x899E;
inline constexpr uint16_t kRangeDelay = 0x89C6;
inline constexpr uint16_t kGlyphHeight = 0x89EE;   // word
inline constexpr uint16_t kGlyphWidth = 0x89F0;    // word
inline constexpr uint16_t kGlyphOffsets = 0x89F2;  // 256 words
inline constexpr uint16_t kUnread8BF2 = 0x8BF2;    // word
inline constexpr uint16_t kScrollSpeed = 0x8BF4;   // word
inline constexpr uint16_t kScrollText = 0x8BF6;
inline constexpr uint16_t kScrollTextBytes = 4000;
inline constexpr uint16_t kExitScreenLength = 0x9B96;  // word
inline constexpr uint16_t kExitScreen = 0x9B98;
inline constexpr uint16_t kRowOffsets = 0xAB38;     // 50 words
inline constexpr uint16_t kVisibleWidth = 0xAB9C;   // word
inline constexpr uint16_t kColumnOffsets = 0xAB9E;  // visibleWidth words
inline constexpr uint32_t kBlockBytes = 0xEA20;

inline constexpr uint16_t kTileOrderLength = 160;
inline constexpr uint16_t kMaxRanges = 20;
inline constexpr uint16_t kMaxRows = 50;
inline constexpr uint16_t kGlyphTableEntries = 256;
// The column table may run on to the end of the block.
inline constexpr uint32_t kMaxVisibleWidth = (kBlockBytes - kColumnOffsets) / 2;

// Stored values of the fields that hold no setting.
inline constexpr uint16_t kNoTextRead = 0xFFFF;
inline constexpr uint8_t kFadeSteps = 64;
inline constexpr int16_t kNoRange = -1;
inline constexpr int16_t kSplitLineAtBottom = 400;
inline constexpr uint8_t kUnread8670Fill = 0x0C;
}  // namespace config

// ---- Scroll-text codes -------------------------------------------------------------------
enum class ScrollCode : uint8_t {
    Restart = 0xE7,
    SpeedUp = 0xF2,
    SlowDown = 0xF3,
    CycleStart = 0xFA,  // first, end, delay
    CycleEnd = 0xFB,
    CycleFreeze = 0xFC,
    ColourCopy = 0xFD,  // first, end, to
};
inline constexpr int kCodeParameterBytes = 3;  // of CycleStart and ColourCopy

// ---- Effect selectors (any other value selects nothing) ----------------------------------
enum class PreEffect : uint8_t { None = 1, FadeToBlack = 2 };
enum class EntryEffect : uint8_t { ShowPicture = 1, FadeIn = 2, RevealTiles = 3, SlideUp = 4 };
enum class ExitEffect : uint8_t { None = 1, FadeToBlack = 2, ClearTiles = 3, SlideDown = 4 };

// ---- Tiles: a tile number holds the tile row in its high four bits, the column in its low
// four; a tile is 20x20 pixels and 16x10 of them cover the screen. --------------------------
inline constexpr uint16_t kTileSizePx = 20;
inline constexpr uint8_t kTileRows = 10;
inline constexpr uint8_t kTileColumns = 16;

}  // namespace scroller::layout
