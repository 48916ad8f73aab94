#include "starshow/star_layer.h"

#include "starshow/pc_services.h"
#include "starshow/random_source.h"

namespace starshow {

namespace {

constexpr uint16_t kInitialColumnChoices = 54;  // x = r * (0..53): at most 318
constexpr uint16_t kInitialRowChoices = 34;     // y = c * (0..33): at most 198
constexpr int16_t kRespawnColumn = 270;
constexpr uint16_t kRespawnColumnChoices = 50;  // 270 to 319
constexpr uint16_t kRespawnRowChoices = 33;     // y = c * (0..32): at most 192
constexpr uint8_t kBackground = 0;
constexpr uint8_t kFirstStarColour = 1;
constexpr uint8_t kLastStarColour = 3;

// Visits the stars c outer, r inner: [1][1], [2][1], ..., [6][1], [1][2], ...
template <typename Visit>
void forEachStar(StarLayer& layer, Visit visit) {
    for (int c = 1; c <= StarLayer::kGridSize; ++c) {
        for (int r = 1; r <= StarLayer::kGridSize; ++r) visit(layer.at(r, c), r, c);
    }
}

}  // namespace

void initLayer(StarLayer& layer, RandomSource& random) {
    forEachStar(layer, [&random](Star& star, int r, int c) {
        star.x = static_cast<int16_t>(r * random.random(kInitialColumnChoices));
        star.y = static_cast<int16_t>(c * random.random(kInitialRowChoices));
    });
}

void stepLayer(pc::Machine& machine, StarLayer& layer, int32_t step, uint8_t colour,
               RandomSource& random) {
    forEachStar(layer, [&](Star& star, int, int c) {
        // Whichever star colour lies under the star is cleared, whoever drew it.
        for (uint8_t starColour = kFirstStarColour; starColour <= kLastStarColour; ++starColour) {
            if (readPixel(machine, star.x, star.y) == starColour) {
                writePixel(machine, star.x, star.y, kBackground);
            }
        }
        // Only a column of exactly 0 respawns; a star that steps past it runs on off screen.
        if (star.x == 0) {
            star.x = static_cast<int16_t>(kRespawnColumn + random.random(kRespawnColumnChoices));
            star.y = static_cast<int16_t>(c * random.random(kRespawnRowChoices));
        }
        star.x = static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(star.x) - step));
        if (readPixel(machine, star.x, star.y) == kBackground) {
            writePixel(machine, star.x, star.y, colour);
        }
    });
}

}  // namespace starshow
