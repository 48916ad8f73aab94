#pragma once
// Colour cycling on the picture: ranges of the working palette (cyclePalette) that rotate by
// one colour every few frames, opened and closed last in, first out by the scroll text's
// colour codes, and copies of the picture's own colours onto other palette slots. The picture
// is never redrawn; every change reaches the screen through the DAC.

#include <cstdint>

#include "scroller/data_image.h"
#include "scroller/screen.h"

namespace scroller {

class PaletteCycling {
  public:
    PaletteCycling(IntroConfig& config, const PictureBlock& picture, Screen& screen)
        : config_(config), picture_(picture), screen_(screen) {}

    // CYCLE_START: opens a range over the colours first to end - 1, rotated in the frame it is
    // opened and then in every (delay + 1)-th frame.
    void openRange(uint8_t first, uint8_t end, uint8_t delay);
    // CYCLE_END: closes the newest range and puts its colours back from the source palette,
    // in cyclePalette and on the DAC.
    void closeRange();
    // CYCLE_FREEZE: closes the newest range and leaves its colours as they are.
    void freezeRange();
    // COLOUR_COPY: the source palette's colours first to end - 1 onto the colours from `to`
    // on, shown at once.
    void copyColours(uint8_t first, uint8_t end, uint8_t to);
    // Sends every open range to the DAC, oldest first.
    void writeCycleRanges();
    // One frame of every open range, oldest first: count down, or rotate towards the start.
    void cycleStep();

  private:
    // `count` bytes of the source palette from `from` into cyclePalette at `to`.
    void copyFromSource(uint16_t from, uint16_t to, uint16_t count);
    void rotate(uint16_t start, uint16_t end);

    IntroConfig& config_;
    const PictureBlock& picture_;
    Screen& screen_;
};

}  // namespace scroller
