#pragma once
// The arithmetic of showing a virtual display in a host window: keeping virtual time in step
// with the wall clock, choosing which frames reach the screen, and where the picture goes.
// Pure functions of their inputs, so they are tested without a display.

#include <algorithm>
#include <cstdint>

#include "core/types.h"

namespace pc::window {

// Maps virtual time to the wall clock. The first call anchors virtual time to the wall time
// given; afterwards virtual time is due at the anchor plus the virtual time passed. If the
// host has fallen behind by more than kMaxLagNs (a stall, a debugger, a slow frame) the
// mapping is re-anchored at the present instead of running fast to catch up; so is a
// virtual clock that went backwards or ran far ahead of the wall.
class FramePacer {
  public:
    static constexpr Nanos kMaxLagNs = 100 * kNsPerMs;
    static constexpr Nanos kMaxLeadNs = 1000 * kNsPerMs;

    // The wall time at which `virtualNs` is due, re-anchoring first if needed.
    Nanos due(Nanos virtualNs, Nanos wallNs) {
        Nanos d = wallFor(virtualNs);
        if (!anchored_ || virtualNs < virtualAnchor_ || wallNs - d > kMaxLagNs ||
            d - wallNs > kMaxLeadNs) {
            anchored_ = true;
            virtualAnchor_ = virtualNs;
            wallAnchor_ = wallNs;
            ++anchors_;
            return wallNs;
        }
        return d;
    }
    // The same mapping without re-anchoring (for looking ahead).
    Nanos wallFor(Nanos virtualNs) const { return wallAnchor_ + (virtualNs - virtualAnchor_); }
    bool anchored() const { return anchored_; }
    int anchors() const { return anchors_; }

  private:
    bool anchored_ = false;
    Nanos virtualAnchor_ = 0;
    Nanos wallAnchor_ = 0;
    int anchors_ = 0;
};

// The first display refresh strictly after `lastRefreshNs` at or after `t`.
constexpr Nanos nextRefresh(Nanos t, Nanos lastRefreshNs, Nanos refreshNs) {
    if (t <= lastRefreshNs) return lastRefreshNs + refreshNs;
    return lastRefreshNs + (t - lastRefreshNs + refreshNs - 1) / refreshNs * refreshNs;
}

// With vsync, each display refresh should show the newest frame due by then. The frame due at
// dueNs is worth drawing only if the frame after it (due at nextDueNs) will not be due before
// the refresh that would show this one. Without a known refresh period every frame is drawn.
constexpr bool showsOnDisplay(Nanos dueNs, Nanos nextDueNs, Nanos lastRefreshNs, Nanos refreshNs) {
    if (refreshNs <= 0) return true;
    return nextDueNs >= nextRefresh(dueNs, lastRefreshNs, refreshNs);
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct PictureShape {
    int width = 0, height = 0;     // native pixels
    int aspectW = 4, aspectH = 3;  // the shape it has on a monitor
};

// Where the picture goes in an outW x outH drawable: centred, as large as fits, shaped as on a
// 4:3 monitor (or with square pixels). With integer scaling each axis is a whole multiple of
// the native size, the vertical one chosen to come closest to the intended shape.
constexpr Rect placePicture(PictureShape p, int outW, int outH, bool squarePixels,
                            bool integerScaling) {
    if (p.width <= 0 || p.height <= 0 || outW <= 0 || outH <= 0) return {};
    // The intended shape as a ratio dw:dh.
    int64_t dw = squarePixels ? p.width : p.aspectW;
    int64_t dh = squarePixels ? p.height : p.aspectH;
    int w, h;
    if (integerScaling) {
        // Horizontal factor kx needs vertical factor kx * (dh * width) / (dw * height).
        int64_t num = dh * p.width, den = dw * p.height;
        w = p.width;
        h = p.height;
        for (int kx = std::max(1, outW / p.width); kx >= 1; --kx) {
            int64_t lo = std::max<int64_t>(1, kx * num / den);
            int64_t best = -1;
            for (int64_t ky : {lo + 1, lo}) {
                if (ky * p.height > outH) continue;
                // Of the two neighbours of the exact factor, the one nearer to it.
                auto miss = [&](int64_t k) {
                    return k * den > kx * num ? k * den - kx * num : kx * num - k * den;
                };
                if (best < 0 || miss(ky) < miss(best)) {
                    best = ky;
                }
            }
            if (best > 0) {
                w = kx * p.width;
                h = static_cast<int>(best * p.height);
                break;
            }
        }
    } else if (int64_t{outW} * dh > int64_t{outH} * dw) {
        h = outH;
        w = static_cast<int>((int64_t{outH} * dw * 2 + dh) / (2 * dh));
    } else {
        w = outW;
        h = static_cast<int>((int64_t{outW} * dh * 2 + dw) / (2 * dw));
    }
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}

// "Sharp bilinear": the picture is first enlarged by whole pixels to at least the size
// shown, then smoothly reduced to that size, so pixels stay crisp and evenly sized with
// only their edges blended. This is the whole-pixel factor for one axis.
constexpr int prescaleFactor(int native, int shown) {
    if (native <= 0) return 1;
    return std::max(1, (shown + native - 1) / native);
}

}  // namespace pc::window
