#pragma once
// scroller: shows a picture with a text scrolling through a band on it, in colours that can
// cycle, brings the picture in and takes it away with selectable effects, ends on Esc, keypad
// minus or keypad plus, and leaves a text screen and a message behind.

#include <cstdint>
#include <span>

#include "scroller/data_image.h"
#include "scroller/effects.h"
#include "scroller/keyboard_guard.h"
#include "scroller/palette_cycling.h"
#include "scroller/screen.h"
#include "scroller/text_scroller.h"

namespace pc {
class Machine;
}

namespace scroller {

// The program's three built-in blocks: the font sheet (64000 bytes), the configuration block
// (59936 bytes) and the picture block (64774 bytes).
struct Blocks {
    std::span<const uint8_t> font;
    std::span<const uint8_t> config;
    std::span<const uint8_t> picture;
};

// Everything one run of the program holds: its blocks in the program's memory and the parts
// that work on them.
class Intro {
  public:
    // Places the blocks in the program's memory.
    Intro(pc::Machine& machine, const Blocks& blocks);

    // The whole program; it ends through the DOS terminate call with exit code 0.
    void run();

    // The working palette starts as the picture's palette.
    void prepareCyclePalette();
    // The show: startShow, then frames until the BIOS has a key waiting.
    void runShow();
    // Sets sinceGlyph so that the first frame reads the text at once.
    void startShow();
    // One frame of the show: the scroller, then the cycle ranges.
    void showFrame();

    IntroConfig& config() { return config_; }
    Screen& screen() { return screen_; }
    PaletteCycling& cycling() { return cycling_; }
    Effects& effects() { return effects_; }

  private:
    bool keyWaiting();
    void readKey();
    void showExitScreen();

    pc::Machine& m_;
    FontSheet font_;
    IntroConfig config_;
    PictureBlock picture_;
    Screen screen_;
    PaletteCycling cycling_;
    TextScroller scroller_;
    Effects effects_;
    KeyboardGuard guard_;
};

// Runs the program on the machine.
void run(pc::Machine& machine, const Blocks& blocks);

// The blocks built into this program.
Blocks builtInBlocks();

}  // namespace scroller
