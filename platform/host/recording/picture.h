#pragma once
// Where a frame goes in a recording's picture. A card changes mode, and with it the native frame
// size, while a recording keeps one picture size; every frame is stretched over its place in the
// picture by pixel replication (nearest neighbour), so no colour is ever mixed.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/frame.h"

namespace pc::recording {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The rectangle of the picture a frame is stretched over; the rest of the picture is black.
struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// The largest native width (720-dot text) and height (the 480-line modes) of all the cards'
// modes, made 4:3: the smallest 4:3 picture in which every pixel of every mode keeps at least
// one pixel of its own.
constexpr Size kAllModes4x3{720, 540};
// Twice that: 720-dot text doubles exactly, and H.264's 2x2 colour blocks stay small.
constexpr Size kMp4Picture{1440, 1080};

// The source coordinate shown at destination coordinate `dst` when `srcSize` pixels are
// stretched over `dstSize` by replication. When dstSize >= srcSize every source pixel gets a
// solid run of floor or ceil(dstSize / srcSize) copies, in order, so nothing is lost.
constexpr int nearestSource(int dst, int srcSize, int dstSize) {
    return static_cast<int>((static_cast<int64_t>(2 * dst + 1) * srcSize) / (2 * dstSize));
}

constexpr bool holds(Size picture, Size frame) {
    return picture.width >= frame.width && picture.height >= frame.height;
}

constexpr Size unite(Size a, Size b) {
    return {std::max(a.width, b.width), std::max(a.height, b.height)};
}

// The frame at the largest whole multiple of its size that fits the picture, centred (on even
// coordinates, for the 2x2 colour blocks of 4:2:0 video).
Placement integerScaled(Size frame, Size picture);

// The smallest picture with square pixels and a 4:3 shape that holds `size` with every pixel
// kept; its width a multiple of 4 so that the height is whole.
Size squarePixels4x3(Size size);

// For each destination column and row of a placement, the source column and row it shows.
struct Stretch {
    Stretch() = default;
    Stretch(Size frame, Placement place);
    Size frame;
    Placement place;
    std::vector<int> column;  // place.width entries
    std::vector<int> row;     // place.height entries
};

// Paints the frame as RGB (3 bytes a pixel) into a picture of stretch.place's enclosing size
// `picture`; outside the placement the picture is black.
void paintRgb(const Frame& frame, const Stretch& stretch, Size picture, std::vector<uint8_t>& out);

}  // namespace pc::recording
