#pragma once
// One frame of the show: when a glyph is due, read the scroll text up to its next glyph byte,
// acting on the codes on the way, and stage that glyph to the right of the visible buffer;
// move the buffer left by the scroll speed; wait for the retrace; draw the visible columns
// onto the picture through the row and column offset tables; send the cycle ranges to the DAC.

#include <array>
#include <cstdint>

#include "scroller/data_image.h"
#include "scroller/palette_cycling.h"
#include "scroller/screen.h"

namespace scroller {

class TextScroller {
  public:
    TextScroller(IntroConfig& config, const FontSheet& font, PaletteCycling& cycling,
                 Screen& screen)
        : config_(config), font_(font), cycling_(cycling), screen_(screen) {}

    void scrollStep();

  private:
    bool glyphDue() const;
    // Reads codes and one glyph byte, all in the same frame.
    void readText();
    uint8_t nextTextByte();
    void placeGlyph(uint8_t glyph);
    void scroll();
    void draw();

    IntroConfig& config_;
    const FontSheet& font_;
    PaletteCycling& cycling_;
    Screen& screen_;
    // The column table, read once a frame: it is the same for every row.
    std::array<uint16_t, config::kMaxVisibleWidth> columns_{};
};

}  // namespace scroller
