#pragma once
// Building palettes out of colour ramps and drawing with them through an ordered dither, so a
// smooth gradient spreads over many palette entries without banding.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "content/indexed_image.h"

namespace artgen {

struct ColourStop {
    double position;  // 0-1 along the ramp
    content::Rgb8 colour;
};

// A run of consecutive palette entries.
struct Ramp {
    int first = 0;
    int count = 0;
};

// 8x8 Bayer threshold matrix: each cell's rank in the ordered dither.
inline constexpr std::array<std::array<uint8_t, 8>, 8> kBayer8 = {{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

inline double ditherThreshold(int x, int y) {
    return (kBayer8[y & 7][x & 7] + 0.5) / 64.0;
}

// The same for a coarser 4x4 pattern: the 4x4 threshold matrix is the top left corner of the
// 8x8 one, each rank divided by 4.
inline double coarseDitherThreshold(int x, int y) {
    return (kBayer8[y & 3][x & 3] / 4 + 0.5) / 16.0;
}

class RampPalette {
  public:
    // Appends count entries running through the stops (sorted by position, first at 0, last
    // at 1), interpolated in RGB.
    Ramp add(int count, std::initializer_list<ColourStop> stops) {
        const std::vector<ColourStop> list(stops);
        const Ramp ramp{static_cast<int>(palette_.size()), count};
        for (int i = 0; i < count; ++i) {
            const double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1);
            size_t segment = 0;
            while (segment + 2 < list.size() && t > list[segment + 1].position) ++segment;
            const ColourStop& from = list[segment];
            const ColourStop& to = list[std::min(segment + 1, list.size() - 1)];
            const double span = to.position - from.position;
            const double blend = span > 0 ? std::clamp((t - from.position) / span, 0.0, 1.0) : 0.0;
            content::Rgb8 colour{};
            for (size_t c = 0; c < 3; ++c) {
                colour[c] = static_cast<uint8_t>(
                    std::lround(from.colour[c] + (to.colour[c] - from.colour[c]) * blend));
            }
            palette_.push_back(colour);
        }
        return ramp;
    }

    // Appends one entry of the given colour.
    Ramp addSolid(content::Rgb8 colour) { return add(1, {{0.0, colour}, {1.0, colour}}); }

    const std::vector<content::Rgb8>& entries() const { return palette_; }

  private:
    std::vector<content::Rgb8> palette_;
};

// The palette index for a position 0-1 along a ramp at pixel (x, y), dithered between the two
// nearest entries.
inline uint8_t shade(const Ramp& ramp, double t, int x, int y) {
    const double position = std::clamp(t, 0.0, 1.0) * (ramp.count - 1);
    int index = static_cast<int>(position);
    if (position - index > ditherThreshold(x, y) && index + 1 < ramp.count) ++index;
    return static_cast<uint8_t>(ramp.first + index);
}

}  // namespace artgen
