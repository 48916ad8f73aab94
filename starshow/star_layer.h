#pragma once
// A layer of stars drifting from right to left through the picture's background. Each star is
// a single pixel drawn through the BIOS pixel services, only onto pixels of index 0, and
// erased by writing 0 back: there is no saved background.

#include <array>
#include <cstdint>

namespace pc {
class Machine;
}

namespace starshow {

class RandomSource;

struct Star {
    int16_t x = 0;  // column; may lie off the screen, and wraps at 16 bits
    int16_t y = 0;  // row, always 0 to 199
};

// 6 by 6 stars, star [r][c] (r and c from 1 to 6) stored row by row.
struct StarLayer {
    static constexpr int kGridSize = 6;
    std::array<Star, kGridSize * kGridSize> stars{};

    Star& at(int r, int c) { return stars[(r - 1) * kGridSize + (c - 1)]; }
    const Star& at(int r, int c) const { return stars[(r - 1) * kGridSize + (c - 1)]; }
};

// Places every star at random: x = r * random(54), y = c * random(34), visiting c from 1 to 6
// outside and r from 1 to 6 inside, 72 draws in all.
void initLayer(StarLayer& layer, RandomSource& random);

// Moves every star, in the same order, `step` columns to the left: erases any star colour
// (1, 2 or 3) under its position, respawns it at the right edge when its column is exactly 0,
// moves it, and draws it in `colour` if the pixel there is 0.
void stepLayer(pc::Machine& machine, StarLayer& layer, int32_t step, uint8_t colour,
               RandomSource& random);

}  // namespace starshow
