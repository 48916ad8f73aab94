#include "host/recording/picture.h"

#include <cstring>

namespace pc::recording {

Placement integerScaled(Size frame, Size picture) {
    int scale = std::max(1, std::min(picture.width / std::max(1, frame.width),
                                     picture.height / std::max(1, frame.height)));
    int width = std::min(picture.width, frame.width * scale);
    int height = std::min(picture.height, frame.height * scale);
    return {(picture.width - width) / 4 * 2, (picture.height - height) / 4 * 2, width, height};
}

Size squarePixels4x3(Size size) {
    int width = std::max(size.width, (size.height * 4 + 2) / 3);
    width = (width + 3) / 4 * 4;
    return {width, width / 4 * 3};
}

Stretch::Stretch(Size frameSize, Placement placement)
    : frame(frameSize),
      place(placement),
      column(static_cast<size_t>(placement.width)),
      row(static_cast<size_t>(placement.height)) {
    for (int x = 0; x < place.width; ++x) column[x] = nearestSource(x, frame.width, place.width);
    for (int y = 0; y < place.height; ++y) row[y] = nearestSource(y, frame.height, place.height);
}

void paintRgb(const Frame& frame, const Stretch& stretch, Size picture, std::vector<uint8_t>& out) {
    const size_t rowBytes = static_cast<size_t>(picture.width) * 3;
    out.assign(rowBytes * picture.height, 0);
    const Placement& p = stretch.place;
    int previousSource = -1;
    for (int y = 0; y < p.height; ++y) {
        uint8_t* dst = out.data() + static_cast<size_t>(p.y + y) * rowBytes + p.x * 3;
        int source = stretch.row[y];
        if (source == previousSource) {
            std::memcpy(dst, dst - rowBytes, static_cast<size_t>(p.width) * 3);
            continue;
        }
        const uint8_t* src = frame.pixels.data() + static_cast<size_t>(source) * frame.width;
        for (int x = 0; x < p.width; ++x) {
            const Rgb& c = frame.palette[src[stretch.column[x]]];
            *dst++ = c.r;
            *dst++ = c.g;
            *dst++ = c.b;
        }
        previousSource = source;
    }
}

}  // namespace pc::recording
