#pragma once
// Which rows of the picture a new frame changes. Most frames of a running program change only
// a few rows (a line of scrolling text, a cursor); redrawing and sending only those rows to
// the display costs a fraction of the whole picture.

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/frame.h"

namespace pc::window {

// Marks (sets to 1) the entry in `rows` of every row that may look different between `shown`
// and `next`, two frames of the same size; `rows` has one entry per row and keeps the marks it
// already holds. Under the same palette a row is marked when any of its indexes changed (a
// quick comparison of memory); when the palette changed, when any of its pixels changed
// colour. Returns whether any row was found to differ.
inline bool markChangedRows(const Frame& shown, const Frame& next, std::vector<uint8_t>& rows) {
    const auto width = static_cast<size_t>(next.width);
    bool any = false;
    if (shown.palette == next.palette) {
        for (int y = 0; y < next.height; ++y) {
            const size_t at = static_cast<size_t>(y) * width;
            if (std::memcmp(shown.pixels.data() + at, next.pixels.data() + at, width) != 0) {
                rows[y] = 1;
                any = true;
            }
        }
        return any;
    }
    std::array<uint32_t, 256> before, after;
    const auto pack = [](const Rgb& c) {
        return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | uint32_t{c.b};
    };
    for (int i = 0; i < 256; ++i) {
        before[i] = pack(shown.palette[i]);
        after[i] = pack(next.palette[i]);
    }
    for (int y = 0; y < next.height; ++y) {
        const uint8_t* a = shown.pixels.data() + static_cast<size_t>(y) * width;
        const uint8_t* b = next.pixels.data() + static_cast<size_t>(y) * width;
        for (size_t x = 0; x < width; ++x) {
            if (before[a[x]] != after[b[x]]) {
                rows[y] = 1;
                any = true;
                break;
            }
        }
    }
    return any;
}

}  // namespace pc::window
