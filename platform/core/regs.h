#pragma once
// The CPU registers that BIOS and DOS services take and return. Programs fill a Regs, raise a
// software interrupt through the machine, and read the results back, exactly as they would
// load registers and execute INT on the real machine.

#include <cstdint>

namespace pc {

struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint16_t si = 0, di = 0, bp = 0;
    uint16_t ds = 0, es = 0;
    bool carry = false;
    bool zero = false;

    static constexpr uint8_t hi(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
    static constexpr uint8_t lo(uint16_t w) { return static_cast<uint8_t>(w & 0xFF); }
    static constexpr uint16_t withHi(uint16_t w, uint8_t v) {
        return static_cast<uint16_t>((w & 0x00FF) | (v << 8));
    }
    static constexpr uint16_t withLo(uint16_t w, uint8_t v) {
        return static_cast<uint16_t>((w & 0xFF00) | v);
    }

    uint8_t ah() const { return hi(ax); }
    uint8_t al() const { return lo(ax); }
    uint8_t bh() const { return hi(bx); }
    uint8_t bl() const { return lo(bx); }
    uint8_t ch() const { return hi(cx); }
    uint8_t cl() const { return lo(cx); }
    uint8_t dh() const { return hi(dx); }
    uint8_t dl() const { return lo(dx); }
    void setAh(uint8_t v) { ax = withHi(ax, v); }
    void setAl(uint8_t v) { ax = withLo(ax, v); }
    void setBh(uint8_t v) { bx = withHi(bx, v); }
    void setBl(uint8_t v) { bx = withLo(bx, v); }
    void setCh(uint8_t v) { cx = withHi(cx, v); }
    void setCl(uint8_t v) { cx = withLo(cx, v); }
    void setDh(uint8_t v) { dx = withHi(dx, v); }
    void setDl(uint8_t v) { dx = withLo(dx, v); }
};

}  // namespace pc
