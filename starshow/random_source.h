#pragma once
// The program's random numbers: a 32-bit linear congruential generator that starts from the
// same state in every run, so every run starts with the same star pattern.

#include <cstdint>

namespace starshow {

class RandomSource {
  public:
    static constexpr uint32_t kStartState = 0x5EED1991u;

    // A uniformly distributed integer from 0 to n - 1 (0 when n is 0). The range is taken from
    // the high bits of the state (multiply-high), which are the well-mixed ones of an LCG.
    constexpr uint16_t random(uint16_t n) {
        state_ = state_ * kMultiplier + kIncrement;
        return static_cast<uint16_t>((static_cast<uint64_t>(state_) * n) >> 32);
    }

    constexpr uint32_t state() const { return state_; }

  private:
    // Full-period constants (Numerical Recipes): every 32-bit state comes round once.
    static constexpr uint32_t kMultiplier = 1664525u;
    static constexpr uint32_t kIncrement = 1013904223u;

    uint32_t state_ = kStartState;
};

}  // namespace starshow
