#pragma once
// How the picture comes and goes: the pre-effect on the DOS text screen, the entry effect on
// the fresh mode 13h screen and the exit effect after the show. Each is chosen by a selector
// of the configuration block; a value with no effect selects nothing.

#include <cstdint>

#include "scroller/data_image.h"
#include "scroller/screen.h"

namespace scroller {

class Effects {
  public:
    Effects(IntroConfig& config, const PictureBlock& picture, Screen& screen, pc::Machine& machine);

    void runPreEffect();
    void runEntryEffect();
    void runExitEffect();

    // The effects themselves.
    void showPicture();
    void fadeToBlack();
    void fadeIn();
    void revealTiles();
    void clearTiles();
    void slideUp();
    void slideDown();

  private:
    enum class TileMode : uint8_t { Reveal = 0, Clear = 1 };

    void setSourcePalette();
    void copyPicture();
    void runTiles(TileMode mode);
    void setSplitLine(int16_t line);
    void showFromHiddenStart();

    IntroConfig& config_;
    const PictureBlock& picture_;
    Screen& screen_;
    pc::Machine& m_;
};

}  // namespace scroller
