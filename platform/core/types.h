#pragma once
// Basic real-mode types shared by the whole virtual PC.

#include <cstdint>

namespace pc {

// A real-mode far address. The linear address is segment * 16 + offset (20 bits).
struct FarPtr {
    uint16_t segment = 0;
    uint16_t offset = 0;
    constexpr uint32_t linear() const { return (static_cast<uint32_t>(segment) << 4) + offset; }
    friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

// Virtual time is kept in integer nanoseconds since power-on.
using Nanos = int64_t;
constexpr Nanos kNsPerUs = 1'000;
constexpr Nanos kNsPerMs = 1'000'000;
constexpr Nanos kNsPerSecond = 1'000'000'000;

// Clock arithmetic: a * b / c without overflow for the products of nanoseconds and clock
// rates, rounded down or up. Arguments are non-negative.
__extension__ typedef __int128 WideInt;
constexpr int64_t mulDivFloor(int64_t a, int64_t b, int64_t c) {
    return static_cast<int64_t>(static_cast<WideInt>(a) * b / c);
}
constexpr int64_t mulDivCeil(int64_t a, int64_t b, int64_t c) {
    return static_cast<int64_t>((static_cast<WideInt>(a) * b + c - 1) / c);
}

// A key on the virtual keyboard, as scan code set 1 names it.
struct ScanKey {
    uint8_t code = 0;       // make code without the release bit
    bool extended = false;  // sent with the E0 prefix (cursor block, right Ctrl/Alt, ...)
    bool pause = false;     // the Pause key: E1 1D 45 E1 9D C5, no release, no repeat
    friend constexpr bool operator==(ScanKey, ScanKey) = default;
};

}  // namespace pc
