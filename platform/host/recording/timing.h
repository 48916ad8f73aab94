#pragma once
// Time arithmetic of recordings, kept free of any file format so that it can be checked alone.

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "core/types.h"

namespace pc::recording {

// GIF delays are whole centiseconds. A frame shown at virtual time t starts at centisecond
// round((t - origin) / 10 ms) of the GIF's own clock, so rounding never accumulates: the delays
// written add up to the recorded time.
constexpr int64_t gifCentisecond(Nanos originNs, Nanos timeNs) {
    constexpr Nanos kCs = 10 * kNsPerMs;
    Nanos elapsed = std::max<Nanos>(0, timeNs - originNs);
    return (elapsed + kCs / 2) / kCs;
}
// Web browsers show a delay below 2 cs as 10 cs, so no picture of a GIF lasts less than this.
constexpr int64_t kGifMinDelayCs = 2;
// How long a GIF holds a picture at least: the fewest whole frame periods that last 2 cs (two
// frames at 70 and 60 Hz, one at exactly 50 Hz). When frames come faster than 2 cs, every n-th
// one is shown, so a moving picture keeps even steps.
constexpr Nanos gifHoldNs(Nanos framePeriodNs) {
    constexpr Nanos kMinNs = kGifMinDelayCs * 10 * kNsPerMs;
    if (framePeriodNs <= 0) return kMinNs;
    return (kMinNs + framePeriodNs - 1) / framePeriodNs * framePeriodNs;
}
// The largest delay one image can carry (16 bits).
constexpr int64_t kGifMaxDelayCs = 0xFFFF;

// A video has a constant frame rate: the frame shown at virtual time t occupies output slot
// round((t - origin) / period). Frames falling into a slot already written are dropped and
// slots skipped over repeat the previous frame, so the video stays in step with virtual time.
constexpr int64_t videoSlot(Nanos originNs, Nanos timeNs, Nanos periodNs) {
    Nanos elapsed = std::max<Nanos>(0, timeNs - originNs);
    return (elapsed + periodNs / 2) / periodNs;
}

// The frame rate 1e9 / period as a reduced fraction, for the encoder.
struct Rational {
    int64_t num = 0;
    int64_t den = 1;
};
constexpr Rational frameRate(Nanos periodNs) {
    int64_t g = std::gcd(kNsPerSecond, periodNs);
    return {kNsPerSecond / g, periodNs / g};
}

}  // namespace pc::recording
