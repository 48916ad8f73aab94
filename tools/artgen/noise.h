#pragma once
// Small deterministic noise functions, so the generated art comes out the same on every run.

#include <cmath>
#include <cstdint>
#include <optional>

namespace artgen {

// A well-mixed 32-bit hash of a few integers.
inline uint32_t hash(uint32_t a, uint32_t b = 0, uint32_t c = 0) {
    uint32_t h =
        a * 0x9e3779b1u ^ (b + 0x7f4a7c15u) * 0x85ebca6bu ^ (c + 0x165667b1u) * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Uniform in [0, 1).
inline double random01(uint32_t a, uint32_t b = 0, uint32_t c = 0) {
    return (hash(a, b, c) >> 8) / 16777216.0;
}

// A star field over a grid of cells: whether cell (x, y) holds a star, a chance of density
// each, and if so a second number in [0, 1) of its own for its brightness or kind. Uses seed
// and seed + 1.
inline std::optional<double> starAt(int x, int y, uint32_t seed, double density) {
    const auto column = static_cast<uint32_t>(x);
    const auto row = static_cast<uint32_t>(y);
    if (random01(column, row, seed) > density) return std::nullopt;
    return random01(column, row, seed + 1);
}

inline double smoothstep(double edge0, double edge1, double x) {
    const double t = std::fmin(1.0, std::fmax(0.0, (x - edge0) / (edge1 - edge0)));
    return t * t * (3.0 - 2.0 * t);
}

// Value noise along a line, smooth between integer points, in [0, 1).
inline double valueNoise(double x, uint32_t seed) {
    const double cell = std::floor(x);
    const auto i = static_cast<int32_t>(cell);
    const double f = x - cell;
    const double blend = f * f * (3.0 - 2.0 * f);
    const double a = random01(static_cast<uint32_t>(i), seed);
    const double b = random01(static_cast<uint32_t>(i + 1), seed);
    return a + (b - a) * blend;
}

// Several octaves of value noise, each half the size and half the weight, in [0, 1).
inline double fractalNoise(double x, uint32_t seed, int octaves) {
    double sum = 0.0;
    double weight = 1.0;
    double total = 0.0;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += weight * valueNoise(x, seed + static_cast<uint32_t>(octave) * 101u);
        total += weight;
        weight *= 0.5;
        x *= 2.0;
    }
    return sum / total;
}

// Like fractalNoise, but each octave is folded around its middle, which turns smooth bumps
// into sharp crests: mountain ridges. In [0, 1].
inline double ridgedNoise(double x, uint32_t seed, int octaves) {
    double sum = 0.0;
    double weight = 1.0;
    double total = 0.0;
    for (int octave = 0; octave < octaves; ++octave) {
        const double n = valueNoise(x, seed + static_cast<uint32_t>(octave) * 131u);
        sum += weight * (1.0 - std::fabs(2.0 * n - 1.0));
        total += weight;
        weight *= 0.5;
        x *= 2.0;
    }
    return sum / total;
}

}  // namespace artgen
