/*
 * Moves a band of text across the picture one frame at a time. The scroll buffer in the
 * configuration block holds glyphHeight rows, each made of visibleWidth visible bytes followed by
 * glyphWidth staging bytes. readText runs control codes from the scroll text until it reaches a
 * glyph, which placeGlyph copies from the font sheet into the staging columns. scroll shifts the
 * buffer left by the speed and counts those pixels in sinceGlyph. After the retrace, draw maps the
 * visible bytes onto the screen through the row and column offset tables, and the cycle ranges go
 * to the DAC.
 */
#include "scroller/text_scroller.h"

#include <cstring>

namespace scroller {

void TextScroller::scrollStep() {
    // A glyph is read before the move, so this frame's scroll already starts bringing it in from
    // the staging columns.
    if (glyphDue()) readText();
    scroll();
    screen_.waitRetraceStart();
    draw();
    cycling_.writeCycleRanges();
}

// Due at speed 0, or once the last glyph has moved glyphWidth - 1 pixels: compared as bytes.
bool TextScroller::glyphDue() const {
    // With width 16 and speed 2, sinceGlyph runs 2, 4, up to 16 after a glyph is read, and 16
    // reaches the threshold of 15. A glyph is therefore read every 8 frames, 16 pixels apart.
    const auto threshold = static_cast<uint8_t>(config_.glyphWidth() - 1);
    return config_.scrollSpeed() == 0 || config_.sinceGlyph() >= threshold;
}

uint8_t TextScroller::nextTextByte() {
    // The index advances before the read, so kNoTextRead (0xFFFF) wraps to 0 and the first text
    // byte is read next.
    const auto index = static_cast<uint16_t>(config_.textIndex() + 1);
    config_.setTextIndex(index);
    return config_.scrollText(index);
}

void TextScroller::readText() {
    for (;;) {
        const uint8_t byte = nextTextByte();
        switch (static_cast<layout::ScrollCode>(byte)) {
            case layout::ScrollCode::Restart:
                // The loop goes on, so the text's first byte is read within this same call.
                config_.setTextIndex(config::kNoTextRead);
                break;
            case layout::ScrollCode::SlowDown:
                // A speed change takes effect in this frame's scroll, which follows readText.
                config_.setScrollSpeed(static_cast<uint16_t>(config_.scrollSpeed() - 1));
                break;
            case layout::ScrollCode::SpeedUp:
                config_.setScrollSpeed(static_cast<uint16_t>(config_.scrollSpeed() + 1));
                break;
            case layout::ScrollCode::CycleStart: {
                // The three parameter bytes are taken from the text here, so none of them is read
                // as a glyph.
                const uint8_t first = nextTextByte();
                const uint8_t end = nextTextByte();
                const uint8_t delay = nextTextByte();
                cycling_.openRange(first, end, delay);
                break;
            }
            case layout::ScrollCode::CycleEnd:
                cycling_.closeRange();
                break;
            case layout::ScrollCode::CycleFreeze:
                cycling_.freezeRange();
                break;
            case layout::ScrollCode::ColourCopy: {
                const uint8_t first = nextTextByte();
                const uint8_t end = nextTextByte();
                const uint8_t to = nextTextByte();
                cycling_.copyColours(first, end, to);
                break;
            }
            default:
                // Any byte that is not a code is a glyph number and ends the loop. Control codes
                // in a row are therefore all handled in one frame before the glyph.
                config_.setSinceGlyph(0);
                placeGlyph(byte);
                return;
        }
    }
}

// Copies the glyph into the staging columns, to the right of the visible ones.
void TextScroller::placeGlyph(uint8_t glyph) {
    const uint16_t width = config_.glyphWidth();
    const uint16_t visible = config_.visibleWidth();
    const auto stride = static_cast<uint16_t>(visible + width);
    const uint16_t source = config_.glyphOffset(glyph);
    for (uint16_t y = 0; y < config_.glyphHeight(); ++y) {
        const auto row = static_cast<uint16_t>(source + layout::kScreenWidthPx * y);
        // With visible width 300 and glyph width 16, stride is 316, and glyph row y goes to buffer
        // offset 316 * y + 300. Source rows step 320 bytes down the font sheet.
        const auto target = static_cast<uint16_t>(stride * y + visible);
        for (uint16_t x = 0; x < width; ++x) {
            config_.setByte(static_cast<uint16_t>(config::kScrollBuffer + target + x),
                            font_.byte(static_cast<uint16_t>(row + x)));
        }
    }
}

// One overlapping forward move of the whole buffer by the speed: every row moves left, and
// the bytes that leave a row's left edge land in the staging columns of the row above.
void TextScroller::scroll() {
    const uint16_t speed = config_.scrollSpeed();
    const auto size = static_cast<uint16_t>((config_.visibleWidth() + config_.glyphWidth()) *
                                            config_.glyphHeight());
    // With visible width 300, glyph width 16, height 16 and speed 2, size is 5056. Bytes 2 to 5055
    // move to 0 to 5053, and the last 2 bytes keep their old values.
    const auto count = static_cast<uint16_t>(size - speed);
    // A forward byte copy onto lower addresses gives the same bytes as memmove.
    uint8_t* buffer = config_.bytes(config::kScrollBuffer);
    std::memmove(buffer, buffer + speed, count);
    // sinceGlyph is a byte and wraps past 255.
    config_.setSinceGlyph(static_cast<uint8_t>(config_.sinceGlyph() + static_cast<uint8_t>(speed)));
}

void TextScroller::draw() {
    const uint16_t visible = config_.visibleWidth();
    const auto stride = static_cast<uint16_t>(visible + config_.glyphWidth());
    // The column offsets are copied into columns_ once a frame, before the row loop.
    for (uint16_t c = 0; c < visible; ++c) columns_[c] = config_.columnOffset(c);
    uint16_t rowBase = 0;
    for (uint16_t r = 0; r < config_.glyphHeight(); ++r) {
        // Row offsets accumulate, each added to the previous row's base. Offsets 32000, 320, 320
        // put the first three rows at 32000, 32320 and 32640.
        rowBase = static_cast<uint16_t>(rowBase + config_.rowOffset(r));
        const uint8_t* row =
            config_.bytes(static_cast<uint16_t>(config::kScrollBuffer + stride * r));
        for (uint16_t c = 0; c < visible; ++c) {
            screen_.writeVideo(static_cast<uint16_t>(rowBase + columns_[c]), row[c]);
        }
    }
}

}  // namespace scroller
