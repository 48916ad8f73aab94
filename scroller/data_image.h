/*
 * Each view resolves, once at construction, a raw pointer to the first byte of its block's segment
 * in host RAM; every accessor then adds the block's base offset and a layout constant, truncates
 * the sum to 16 bits, and reads or writes RAM through that pointer. FontSheet adds nothing to the
 * base view, while PictureBlock and IntroConfig add named fields whose offsets come from
 * scroller/layout.h. Words are little-endian and are built one byte at a time, so a word whose low
 * byte sits at segment offset 0xFFFF takes its high byte from segment offset 0.
 */
#pragma once
// scroller's three data blocks as they lie in the program's memory, with a typed accessor for
// every field the program uses. The configuration block keeps the program's working storage
// inside it, so all state of a run lives in these bytes of virtual memory.

#include <cstdint>

#include "core/memory.h"
#include "core/types.h"
#include "scroller/layout.h"

namespace scroller {

namespace config = layout::config;

// A block placed in the program's memory: byte access at 16-bit offsets, which wrap within the
// block's segment as they would in real mode. The program's memory is plain RAM, so the view
// reaches the block's bytes directly.
class BlockView {
  public:
    // The pointer is ram() plus the linear address of segment:0; a base of 0x1234:0x0010 gives
    // ram()+0x12340. Accesses reach up to 0xFFFF bytes past it, so the whole segment must lie
    // inside the RAM the view was built from.
    BlockView(pc::Memory& memory, pc::FarPtr base)
        : base_(base), segment_(memory.ram() + pc::FarPtr{base.segment, 0}.linear()) {}

    // The offset wraps instead of carrying into the segment: a base offset of 0xFFF0 plus 0x20
    // yields segment:0x0010.
    pc::FarPtr at(uint16_t offset) const {
        return pc::FarPtr{base_.segment, static_cast<uint16_t>(base_.offset + offset)};
    }
    uint8_t byte(uint16_t offset) const { return *bytes(offset); }
    void setByte(uint16_t offset, uint8_t value) { *bytes(offset) = value; }
    // Each byte's offset is truncated on its own, which is what lets a word straddle the end of
    // the segment.
    uint16_t word(uint16_t offset) const {
        return static_cast<uint16_t>(byte(offset) | byte(static_cast<uint16_t>(offset + 1)) << 8);
    }
    // Low byte first, matching word().
    void setWord(uint16_t offset, uint16_t value) {
        setByte(offset, static_cast<uint8_t>(value));
        setByte(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
    }
    // The bytes from `offset` on, for block moves that stay inside the segment.
    uint8_t* bytes(uint16_t offset) const {
        // Only this starting address wraps; indexing past the returned pointer runs on in host
        // memory, hence the rule above.
        return segment_ + static_cast<uint16_t>(base_.offset + offset);
    }

  private:
    // base_ is kept so at() can hand out far pointers for Screen's routines, alongside the host
    // pointer used for byte access.
    pc::FarPtr base_;
    uint8_t* segment_;
};

// Carries no accessors of its own; only the shared byte and word access applies.
class FontSheet : public BlockView {
  public:
    using BlockView::BlockView;
};

// Holds the source palette and the picture, which copyPicture moves to video memory unchanged,
// offset for offset.
class PictureBlock : public BlockView {
  public:
    using BlockView::BlockView;
    pc::FarPtr sourcePalette() const { return at(layout::picture::kSourcePalette); }
    pc::FarPtr picture() const { return at(layout::picture::kPicture); }
    uint8_t sourcePaletteByte(uint16_t index) const {
        return byte(static_cast<uint16_t>(layout::picture::kSourcePalette + index));
    }
    uint8_t pixel(uint16_t offset) const {
        return byte(static_cast<uint16_t>(layout::picture::kPicture + offset));
    }
};

// Besides read-only settings, it has setters for the counters Effects steps through (fade steps,
// tile index, split line), so those loops keep their state in virtual memory.
class IntroConfig : public BlockView {
  public:
    using BlockView::BlockView;

    // ---- Scroll text and scroller (working storage first) --------------------------------
    uint16_t textIndex() const { return word(config::kTextIndex); }
    void setTextIndex(uint16_t index) { setWord(config::kTextIndex, index); }
    uint8_t sinceGlyph() const { return byte(config::kSinceGlyph); }
    void setSinceGlyph(uint8_t pixels) { setByte(config::kSinceGlyph, pixels); }
    uint16_t scrollSpeed() const { return word(config::kScrollSpeed); }
    void setScrollSpeed(uint16_t pixels) { setWord(config::kScrollSpeed, pixels); }
    uint8_t scrollText(uint16_t index) const {
        return byte(static_cast<uint16_t>(config::kScrollText + index));
    }
    pc::FarPtr scrollBuffer(uint16_t position) const {
        return at(static_cast<uint16_t>(config::kScrollBuffer + position));
    }
    uint16_t glyphHeight() const { return word(config::kGlyphHeight); }
    uint16_t glyphWidth() const { return word(config::kGlyphWidth); }
    // Entries are words, so glyph 3 reads the word at kGlyphOffsets+6; a uint8_t glyph reaches at
    // most kGlyphOffsets+510.
    uint16_t glyphOffset(uint8_t glyph) const {
        return word(static_cast<uint16_t>(config::kGlyphOffsets + 2 * glyph));
    }
    uint16_t visibleWidth() const { return word(config::kVisibleWidth); }
    // row 10 reads the word at kRowOffsets+20; columnOffset indexes its table the same way.
    uint16_t rowOffset(uint16_t row) const {
        return word(static_cast<uint16_t>(config::kRowOffsets + 2 * row));
    }
    uint16_t columnOffset(uint16_t column) const {
        return word(static_cast<uint16_t>(config::kColumnOffsets + 2 * column));
    }

    // ---- Palette cycling -----------------------------------------------------------------
    pc::FarPtr cyclePalette(uint16_t byteOffset = 0) const {
        return at(static_cast<uint16_t>(config::kCyclePalette + byteOffset));
    }
    // The stored word is reinterpreted as signed, so 0xFFFF reads back as -1.
    int16_t lastRange() const { return static_cast<int16_t>(word(config::kLastRange)); }
    void setLastRange(int16_t slot) { setWord(config::kLastRange, static_cast<uint16_t>(slot)); }
    // field is the layout offset of a word table indexed by slot; a negative slot wraps through
    // the 16-bit sum, so slot -1 reads the word two bytes before field.
    uint16_t rangeField(uint16_t field, int16_t slot) const {
        return word(static_cast<uint16_t>(field + 2 * slot));
    }
    void setRangeField(uint16_t field, int16_t slot, uint16_t value) {
        setWord(static_cast<uint16_t>(field + 2 * slot), value);
    }

    // ---- Effects -------------------------------------------------------------------------
    uint8_t preEffect() const { return byte(config::kPreEffect); }
    uint8_t entryEffect() const { return byte(config::kEntryEffect); }
    uint8_t exitEffect() const { return byte(config::kExitEffect); }
    uint16_t entrySlideStep() const { return word(config::kEntrySlideStep); }
    uint16_t exitSlideStep() const { return word(config::kExitSlideStep); }
    uint8_t entryTile(uint16_t index) const {
        return byte(static_cast<uint16_t>(config::kEntryTileOrder + index));
    }
    uint8_t exitTile(uint16_t index) const {
        return byte(static_cast<uint16_t>(config::kExitTileOrder + index));
    }
    pc::FarPtr fadePalette() const { return at(config::kFadePalette); }
    uint8_t fadeOutSteps() const { return byte(config::kFadeOutSteps); }
    void setFadeOutSteps(uint8_t steps) { setByte(config::kFadeOutSteps, steps); }
    uint8_t fadeInSteps() const { return byte(config::kFadeInSteps); }
    void setFadeInSteps(uint8_t steps) { setByte(config::kFadeInSteps, steps); }
    uint16_t tileIndex() const { return word(config::kTileIndex); }
    void setTileIndex(uint16_t index) { setWord(config::kTileIndex, index); }
    void setTileMode(uint8_t mode) { setByte(config::kTileMode, mode); }
    // Signed, so slideDown's comparison against its end line is a signed one.
    int16_t splitLine() const { return static_cast<int16_t>(word(config::kSplitLine)); }
    void setSplitLine(int16_t line) { setWord(config::kSplitLine, static_cast<uint16_t>(line)); }

    // ---- Exit ----------------------------------------------------------------------------
    uint16_t exitScreenLength() const { return word(config::kExitScreenLength); }
    // Byte at position index; exitScreenLength gives how many there are.
    uint8_t exitScreen(uint16_t index) const {
        return byte(static_cast<uint16_t>(config::kExitScreen + index));
    }
    pc::FarPtr exitMessage() const { return at(config::kExitMessage); }
};

}  // namespace scroller
