#pragma once
// The sunset sun of the generated pictures: a disc with horizontal gaps cut across it.

#include <algorithm>
#include <span>

namespace artgen {

// Rows from top up to, not including, top + height.
struct SunGap {
    double top;
    double height;
};

// Whether pixel (x, y) shows the sun: its centre lies on the disc, and its row in no gap.
inline bool onStripedSun(int x, int y, double centreX, double centreY, double radius,
                         std::span<const SunGap> gaps) {
    const double dx = x + 0.5 - centreX;
    const double dy = y + 0.5 - centreY;
    if (dx * dx + dy * dy > radius * radius) return false;
    return std::none_of(gaps.begin(), gaps.end(), [y](const SunGap& gap) {
        return y >= gap.top && y < gap.top + gap.height;
    });
}

}  // namespace artgen
