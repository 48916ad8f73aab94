#pragma once
// Helpers for the tests of the CGA, the MDA and the Hercules card.

#include <gtest/gtest.h>

#include <cstdint>

#include "core/machine.h"
#include "host/frame.h"
#include "video/text_glyphs.h"

namespace pc::test {

inline MachineConfig on(AdapterKind kind) {
    return MachineConfig{.adapter = kind};
}

// The 6845's index port; the data port follows it.
inline uint16_t crtcPort(AdapterKind kind) {
    return kind == AdapterKind::Cga ? 0x3D4 : 0x3B4;
}

inline void crtcWrite(Machine& m, uint8_t index, uint8_t value) {
    const uint16_t port = crtcPort(m.adapterKind());
    m.out8(port, index);
    m.out8(static_cast<uint16_t>(port + 1), value);
}

inline void waitFrames(Machine& m, uint64_t frames) {
    const uint64_t until = m.framesCompleted() + frames;
    while (m.framesCompleted() < until) m.idle();
}

// Writes each case's `ch` and `attr` to text row 1 from `textBase` on, one cell a case, and
// moves the cursor out of the way to the bottom row.
template <typename Cases>
void writeTextRow1(Machine& m, uint32_t textBase, const Cases& cases) {
    Regs r;
    r.ax = 0x0200;
    r.dx = 0x1800;
    m.interrupt(0x10, r);
    uint32_t at = textBase + 160;
    for (const auto& c : cases) {
        m.memory().write8(at++, c.ch);
        m.memory().write8(at++, c.attr);
    }
}

// Idles until blinking that stays on for `frames` frames, then off for as many, is on.
inline void waitForBlinkOn(Machine& m, uint64_t frames) {
    while ((m.framesCompleted() / frames) % 2 != 0) m.idle();
}

// The Hercules card's 720x348 graphics as programs set them up: allow graphics (and page 1
// when asked), display off, the timing registers, clear memory, display on.
inline void herculesGraphics(Machine& m, uint8_t config = 0x01) {
    static constexpr uint8_t kRegisters[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                               0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
    m.out8(0x3BF, config);
    m.out8(0x3B8, 0x02);
    for (uint8_t i = 0; i < 12; ++i) crtcWrite(m, i, kRegisters[i]);
    for (uint32_t a = 0xB0000; a < 0xB8000; a += 2) m.memory().write16(a, 0);
    m.out8(0x3B8, 0x0A);
}

// The text cells of a mode: dots across, lines down, and whether the line-drawing characters
// reach into a ninth column.
struct CellShape {
    int width;
    int height;
    bool lineGraphics;
};

// Whether the cell at `column`, `row` of `f` shows glyph `ch` in `fg` on `bg`, with its last
// line lit all across when `underlined`.
inline ::testing::AssertionResult cellShows(const Frame& f, const CellShape& shape, int column,
                                            int row, uint8_t ch, Rgb fg, Rgb bg,
                                            bool underlined = false) {
    for (int line = 0; line < shape.height; ++line) {
        uint16_t dots = glyphDots(ch, line, shape.height, shape.lineGraphics);
        if (underlined && line == shape.height - 1) dots = 0x1FF;
        for (int d = 0; d < shape.width; ++d) {
            const Rgb want = ((dots >> (8 - d)) & 1) ? fg : bg;
            const Rgb got = f.at(column * shape.width + d, row * shape.height + line);
            if (got != want) {
                return ::testing::AssertionFailure()
                       << "line " << line << " dot " << d << ": " << int(got.r) << "," << int(got.g)
                       << "," << int(got.b) << " where " << int(want.r) << "," << int(want.g) << ","
                       << int(want.b) << " belongs";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace pc::test
