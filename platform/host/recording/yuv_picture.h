#pragma once
// Frames as YUV 4:2:0 with BT.709 colours in the limited (16-235) range: what H.264 players in
// browsers and on phones expect. Made here from the palette rather than by ffmpeg from RGB,
// and only where a row changed since the frame before: a few hundred palette entries to
// convert instead of a million and a half pixels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/frame.h"
#include "host/recording/picture.h"

namespace pc::recording {

struct Yuv {
    uint8_t y = 16, cb = 128, cr = 128;  // black
    friend bool operator==(const Yuv&, const Yuv&) = default;
};

// BT.709, limited range, rounded to the nearest step.
Yuv toYuv709(const Rgb& c);

class YuvPicture {
  public:
    // The frame stretched by `stretch` over a picture of `size` (even width and height; black
    // outside the placement), as planes Y, Cb, Cr one after the other.
    const std::vector<uint8_t>& paint(const Frame& frame, const Stretch& stretch, Size size);

  private:
    void paintRows(const Frame& frame, const Stretch& stretch, int lumaRow);
    void sourceRow(const Frame& frame, const Stretch& stretch, int lumaRow, uint16_t* out) const;

    std::vector<uint8_t> planes_;
    Size size_;
    Placement place_;
    Frame previous_;  // the frame painted last, to find the rows that changed
    bool painted_ = false;
    // Per palette entry, and at kOutside for the black around the placement.
    static constexpr int kOutside = 256;
    std::array<Yuv, 257> colors_{};
    std::vector<bool> changed_;  // per source row
    std::vector<uint16_t> upper_, lower_;
};

}  // namespace pc::recording
