// Star layers: where initLayer puts the stars, and what one stepLayer does to each star and to
// the pixels under it, in mode 13h on a fresh machine.

#include "starshow/star_layer.h"

#include <gtest/gtest.h>

#include "starshow/random_source.h"
#include "support.h"

namespace {

using starshow::initLayer;
using starshow::RandomSource;
using starshow::Star;
using starshow::StarLayer;
using starshow::stepLayer;
using starshow_test::pixelAt;
using starshow_test::setPixel;

constexpr uint8_t kColour = 1;

// Every star parked on a row of its own (100 to 135), far from the rows the tests use.
StarLayer parkedLayer() {
    StarLayer layer;
    for (int r = 1; r <= 6; ++r) {
        for (int c = 1; c <= 6; ++c) {
            layer.at(r, c) = Star{200, static_cast<int16_t>(100 + (r - 1) * 6 + (c - 1))};
        }
    }
    return layer;
}

class StarLayerTest : public testing::Test {
  protected:
    void SetUp() override { starshow_test::setMode(m_, 0x13); }
    pc::Machine m_;
    RandomSource random_;
};

TEST(InitLayer, DrawsColumnThenRowForEachStarWithCOutsideAndRInside) {
    StarLayer layer;
    RandomSource random;
    initLayer(layer, random);
    RandomSource expected;
    for (int c = 1; c <= 6; ++c) {
        for (int r = 1; r <= 6; ++r) {
            const int x = r * expected.random(54);
            const int y = c * expected.random(34);
            EXPECT_EQ(layer.at(r, c).x, x) << "star [" << r << "][" << c << "]";
            EXPECT_EQ(layer.at(r, c).y, y) << "star [" << r << "][" << c << "]";
        }
    }
    EXPECT_EQ(random.state(), expected.state()) << "72 draws in all";
}

struct EraseCase {
    uint8_t under;
    uint8_t left;
};

class StarErase : public StarLayerTest, public testing::WithParamInterface<EraseCase> {};

// Whatever star colour lies under a star is cleared before it moves; other colours stay.
TEST_P(StarErase, ClearsOnlyStarColoursUnderTheStar) {
    StarLayer layer = parkedLayer();
    layer.at(1, 1) = Star{40, 10};
    setPixel(m_, 40, 10, GetParam().under);
    stepLayer(m_, layer, 4, kColour, random_);
    EXPECT_EQ(pixelAt(m_, 40, 10), GetParam().left);
    EXPECT_EQ(pixelAt(m_, 36, 10), kColour);
}

INSTANTIATE_TEST_SUITE_P(UnderColours, StarErase,
                         testing::Values(EraseCase{0, 0}, EraseCase{1, 0}, EraseCase{2, 0},
                                         EraseCase{3, 0}, EraseCase{4, 4}, EraseCase{200, 200}));

TEST_F(StarLayerTest, DrawsOnlyOnBackgroundPixels) {
    StarLayer layer = parkedLayer();
    layer.at(1, 1) = Star{40, 10};
    setPixel(m_, 36, 10, 9);
    stepLayer(m_, layer, 4, kColour, random_);
    EXPECT_EQ(pixelAt(m_, 36, 10), 9) << "the picture is untouched and the star hidden";
    EXPECT_EQ(layer.at(1, 1).x, 36);
    stepLayer(m_, layer, 4, kColour, random_);
    EXPECT_EQ(pixelAt(m_, 36, 10), 9);
    EXPECT_EQ(pixelAt(m_, 32, 10), kColour) << "and shows again beyond it";
}

TEST_F(StarLayerTest, RespawnsAStarAtColumnZeroAlongTheRightEdge) {
    StarLayer layer = parkedLayer();
    layer.at(3, 2) = Star{0, 50};
    RandomSource expected = random_;
    stepLayer(m_, layer, 16, kColour, random_);
    const int x = 270 + expected.random(50) - 16;
    const int y = 2 * expected.random(33);
    EXPECT_EQ(layer.at(3, 2).x, x);
    EXPECT_EQ(layer.at(3, 2).y, y);
    EXPECT_EQ(pixelAt(m_, x, y), kColour);
    EXPECT_EQ(random_.state(), expected.state()) << "only the star at 0 drew numbers";
}

struct MoveCase {
    int16_t x;
    int32_t step;
    int16_t movedX;
};

class StarMove : public StarLayerTest, public testing::WithParamInterface<MoveCase> {};

// Only a column of exactly 0 respawns; every other star moves on by the step, its column
// wrapping at 16 bits.
TEST_P(StarMove, MovesByTheStepWithoutRespawning) {
    StarLayer layer = parkedLayer();
    layer.at(1, 1) = Star{GetParam().x, 20};
    const uint32_t stateBefore = random_.state();
    stepLayer(m_, layer, GetParam().step, kColour, random_);
    EXPECT_EQ(layer.at(1, 1).x, GetParam().movedX);
    EXPECT_EQ(layer.at(1, 1).y, 20);
    EXPECT_EQ(random_.state(), stateBefore);
}

INSTANTIATE_TEST_SUITE_P(Columns, StarMove,
                         testing::Values(MoveCase{5, 16, -11}, MoveCase{16, 16, 0},
                                         MoveCase{1, 2, -1}, MoveCase{-11, 16, -27},
                                         MoveCase{-32760, 16, 32760}, MoveCase{319, 4, 315}));

TEST_F(StarLayerTest, AStarThatMissesZeroRunsOnInTheSixtyFourKilobyteWindow) {
    StarLayer layer = parkedLayer();
    layer.at(1, 1) = Star{5, 20};
    stepLayer(m_, layer, 16, kColour, random_);
    // Column -11 of row 20 is offset 20 * 320 - 11: the right edge of row 19.
    EXPECT_EQ(pixelAt(m_, 309, 19), kColour);
}

TEST_F(StarLayerTest, AStarLandingOnZeroIsDrawnThereAndRespawnedNextStep) {
    StarLayer layer = parkedLayer();
    layer.at(1, 1) = Star{16, 20};
    stepLayer(m_, layer, 16, kColour, random_);
    EXPECT_EQ(pixelAt(m_, 0, 20), kColour);
    stepLayer(m_, layer, 16, kColour, random_);
    EXPECT_EQ(pixelAt(m_, 0, 20), 0);
    EXPECT_GE(layer.at(1, 1).x, 270 - 16);
    EXPECT_LE(layer.at(1, 1).x, 319 - 16);
}

// Star `mover` lands on the pixel where star `sitter` sits. If mover is visited first, sitter's
// erase then clears mover's fresh star; visited later, mover's star stays.
struct OrderCase {
    int moverR, moverC, sitterR, sitterC;
    bool moverFirst;
};

class StarOrder : public StarLayerTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(StarOrder, VisitsColumnsOutsideAndRowsInside) {
    const OrderCase& order = GetParam();
    StarLayer layer = parkedLayer();
    layer.at(order.moverR, order.moverC) = Star{54, 20};
    layer.at(order.sitterR, order.sitterC) = Star{50, 20};
    stepLayer(m_, layer, 4, kColour, random_);
    EXPECT_EQ(pixelAt(m_, 50, 20), order.moverFirst ? 0 : kColour);
    EXPECT_EQ(pixelAt(m_, 46, 20), kColour);
}

INSTANTIATE_TEST_SUITE_P(Pairs, StarOrder,
                         testing::Values(OrderCase{2, 1, 1, 2, true}, OrderCase{1, 2, 2, 1, false},
                                         OrderCase{1, 1, 2, 1, true}, OrderCase{2, 1, 1, 1, false},
                                         OrderCase{6, 1, 1, 2, true}));

}  // namespace
