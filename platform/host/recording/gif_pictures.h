#pragma once
// Draws each picture of a GIF over the picture before it: only the rectangle that changed is
// written, with the pixels inside it that kept their colour transparent and a colour table
// holding exactly the colours needed. Nothing is quantised or dithered, so every picture shown
// is exact.
//
// At 4:3 every frame is stretched over the 720x540 screen by pixel replication; with square
// pixels it is shown at its native size in the top left corner, black around it.

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <vector>

#include "host/frame.h"
#include "host/recording/gif_writer.h"
#include "host/recording/picture.h"

namespace pc::recording {

// True when both frames show the same colours everywhere.
bool samePicture(const Frame& a, const Frame& b);

class GifPictures {
  public:
    GifPictures(GifWriter& writer, bool squarePixels);

    // Writes `picture` as the next image, lasting `delayCs` (longer than one image can carry,
    // it continues with images that change nothing).
    void write(const Frame& picture, int64_t delayCs);
    // The screen the images written so far cover.
    Size screen() const { return screen_; }

  private:
    void writeNothing(int64_t delayCs);
    const Stretch& stretchFor(const Frame& frame);
    void writeWhole(int64_t delayCs);
    void writeChange(const Placement& changed, int64_t delayCs);
    void startColors();
    void addColor(uint8_t index);
    uint8_t colorIndex(const Rgb& c);
    uint8_t darkestColor() const;
    const std::vector<GifColorType>& finishColors(int transparent = kNoTransparency);

    GifWriter& writer_;
    bool square_;
    Size screen_;
    const Frame* next_ = nullptr;  // the picture being written
    Frame shown_;                  // what the GIF shows once the images written so far are drawn
    Stretch stretch_;
    std::array<uint8_t, 256> local_{};  // colour table index of each palette entry
    std::array<bool, 256> used_{};
    std::vector<GifColorType> colors_;
    std::vector<uint8_t> unchanged_;
    std::vector<uint8_t> line_;
    std::vector<int> columns_;
    std::vector<uint8_t> pixels_;
};

}  // namespace pc::recording
