#pragma once
// Time arithmetic of recordings, kept free of any file format so that it can be checked alone.

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "core/types.h"

namespace pc::recording {

// GIF delays are whole centiseconds. Each frame's delay is chosen so that the delays written
// so far add up to the frame's end time rounded to the nearest centisecond: at 70.086 frames a
// second the delays come out as 1 and 2 alternating, and the total never drifts. A delay is at
// least 1, since viewers treat 0 as "as fast as you like"; the surplus is taken back from
// later frames.
constexpr int gifDelayCs(Nanos originNs, Nanos endNs, int64_t writtenCs) {
    constexpr Nanos kCs = 10 * kNsPerMs;
    Nanos elapsed = std::max<Nanos>(0, endNs - originNs);
    int64_t targetCs = (elapsed + kCs / 2) / kCs;
    return static_cast<int>(std::max<int64_t>(1, targetCs - writtenCs));
}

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

// The source coordinate shown at destination coordinate `dst` when `srcSize` pixels are
// stretched over `dstSize` by replication. When dstSize >= srcSize every source pixel gets a
// solid run of floor or ceil(dstSize / srcSize) copies, in order, so nothing is lost.
constexpr int nearestSource(int dst, int srcSize, int dstSize) {
    return static_cast<int>((static_cast<int64_t>(2 * dst + 1) * srcSize) / (2 * dstSize));
}

}  // namespace pc::recording
