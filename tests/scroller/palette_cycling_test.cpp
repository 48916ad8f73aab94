// Palette cycling: the range stack, rotation timing, restoring, freezing and copying colours,
// checked against the picture's own palette.

#include <algorithm>

#include "scroller_fixture.h"

namespace scroller_test {
namespace {

using Palette = std::vector<uint8_t>;  // 768 bytes

// Fixture that shows the built-in intro, prepared as the program prepares it, and reads back three
// palettes: the picture's own palette, the working cycle palette in machine memory, and the DAC.
class PaletteCycling : public testing::Test {
  protected:
    void SetUp() override { prepareShow(intro_); }

    // The picture block holds its palette at byte 6 as 768 bytes, three per colour for 256
    // colours.
    Palette source() const {
        const auto& block = scroller::blocks::pictureBlock;
        return Palette(block.begin() + 6, block.begin() + 6 + 768);
    }
    // Reads the working palette byte by byte through the addresses cyclePalette gives, so the
    // result is what the program itself will send next.
    Palette cycle() {
        Palette p(768);
        for (uint16_t i = 0; i < 768; ++i)
            p[i] = m_.memory().read8(intro_.config().cyclePalette(i));
        return p;
    }
    Palette dac() {
        const auto d = m_.display().dacSnapshot();
        return Palette(d.begin(), d.end());
    }
    // The source palette with [first, end) rotated towards its start `times` colours, and so on
    // for each range given.
    static Palette rotated(Palette p, std::initializer_list<std::array<int, 3>> ranges) {
        // Each pass moves the range one colour, which is three bytes, towards its start. For
        // example, with {40, 44, 1}, colour 41 lands on 40 and colour 40 lands on 43.
        for (const auto& [first, end, times] : ranges) {
            for (int t = 0; t < times; ++t) {
                std::rotate(p.begin() + first * 3, p.begin() + first * 3 + 3, p.begin() + end * 3);
            }
        }
        return p;
    }
    // Colour indices map to byte offsets by times three, so [first, end) spans (end - first) * 3
    // bytes.
    static Palette colours(const Palette& p, int first, int end) {
        return Palette(p.begin() + first * 3, p.begin() + end * 3);
    }

    pc::Machine m_;
    pc::test::TimeLimit limit_{m_, 30};  // no test here shows more than 20 frames
    scroller::Intro intro_{m_, builtIn()};
    // Binds to intro_, which is declared above it and so is constructed first.
    scroller::PaletteCycling& cycling_ = intro_.cycling();
};

class RotationTiming : public PaletteCycling, public testing::WithParamInterface<int> {};

TEST_P(RotationTiming, RotatesInItsOpeningFrameThenEveryDelayPlusOneFrames) {
    const int delay = GetParam();
    cycling_.openRange(40, 44, static_cast<uint8_t>(delay));
    int rotations = 0;
    for (int frame = 1; frame <= 13; ++frame) {
        const int shownBefore = rotations;
        intro_.showFrame();
        // The range rotates in frames 1, 1 + (delay + 1), and so on. With delay 3 that is frames
        // 1, 5, 9 and 13, four rotations by frame 13.
        if ((frame - 1) % (delay + 1) == 0) ++rotations;
        ASSERT_EQ(cycle(), rotated(source(), {{40, 44, rotations}})) << "frame " << frame;
        // The DAC shows the range as it stood before this frame's step.
        ASSERT_EQ(colours(dac(), 40, 44),
                  colours(rotated(source(), {{40, 44, shownBefore}}), 40, 44));
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, RotationTiming, testing::Values(0, 1, 3, 5));

TEST_F(PaletteCycling, OneColourRangeIsSentEveryFrameAndNeverChanges) {
    cycling_.openRange(60, 61, 0);
    for (int frame = 0; frame < 3; ++frame) {
        // Overwrites DAC entry 60 through the index port and three data writes. The next frame
        // must send the source colour back over it.
        m_.out8(0x3C8, 60);
        for (int c = 0; c < 3; ++c) m_.out8(0x3C9, 0x2A);
        intro_.showFrame();
        EXPECT_EQ(colours(dac(), 60, 61), colours(source(), 60, 61));
        EXPECT_EQ(cycle(), source());
    }
}

TEST_F(PaletteCycling, OverlappingRangesRotateInSlotOrderAndAreSentFromOnePalette) {
    cycling_.openRange(40, 46, 0);
    cycling_.openRange(43, 49, 0);
    intro_.showFrame();
    // The range opened first rotates first. The second range then rotates colours 43 to 45 as the
    // first left them.
    const Palette once = rotated(source(), {{40, 46, 1}, {43, 49, 1}});
    EXPECT_EQ(cycle(), once);  // nothing outside the ranges moved either
    intro_.showFrame();
    EXPECT_EQ(colours(dac(), 40, 49), colours(once, 40, 49));
}

TEST_F(PaletteCycling, CycleEndRestoresItsColoursFromTheSourceEvenUnderAnotherRange) {
    cycling_.openRange(40, 50, 0);
    cycling_.openRange(44, 47, 0);
    intro_.showFrame();
    intro_.showFrame();
    cycling_.closeRange();
    EXPECT_EQ(intro_.config().lastRange(), 0);
    // Two frames with both ranges open, then colours 44 to 46 (nine bytes) are restored from the
    // source over what the outer range had made of them.
    Palette expected = rotated(source(), {{40, 50, 1}, {44, 47, 1}, {40, 50, 1}, {44, 47, 1}});
    std::copy_n(source().begin() + 44 * 3, 9, expected.begin() + 44 * 3);
    EXPECT_EQ(cycle(), expected);
    EXPECT_EQ(colours(dac(), 44, 47), colours(source(), 44, 47));
    // The range still open rotates the restored values.
    intro_.showFrame();
    EXPECT_EQ(cycle(), rotated(expected, {{40, 50, 1}}));
}

TEST_F(PaletteCycling, FreezeLeavesTheLastSentColoursOnTheDac) {
    cycling_.openRange(40, 43, 0);
    intro_.showFrame();  // sent unrotated, then rotated once
    cycling_.freezeRange();
    EXPECT_EQ(intro_.config().lastRange(), -1);
    intro_.showFrame();
    intro_.showFrame();
    // The only send happened before the single rotation, so the DAC still holds the source
    // colours.
    EXPECT_EQ(colours(dac(), 40, 43), colours(source(), 40, 43));
    EXPECT_EQ(cycle(), rotated(source(), {{40, 43, 1}}));
    // A later range over them sends and rotates what cyclePalette holds.
    cycling_.openRange(40, 43, 7);
    intro_.showFrame();
    EXPECT_EQ(colours(dac(), 40, 43), colours(rotated(source(), {{40, 43, 1}}), 40, 43));
    EXPECT_EQ(cycle(), rotated(source(), {{40, 43, 2}}));
}

TEST_F(PaletteCycling, ColourCopyShowsAtOnceAndStays) {
    cycling_.copyColours(10, 13, 200);
    Palette expected = source();
    // Colours 10 to 12 begin at byte 30 and colour 200 at byte 600.
    std::copy_n(source().begin() + 30, 9, expected.begin() + 600);
    EXPECT_EQ(cycle(), expected);
    EXPECT_EQ(colours(dac(), 200, 203), colours(source(), 10, 13));
    for (int frame = 0; frame < 5; ++frame) intro_.showFrame();
    EXPECT_EQ(dac(), expected);
}

TEST_F(PaletteCycling, ScrollTextCodesDriveTheStack) {
    pc::Machine m;
    const pc::test::TimeLimit limit(m, 30);
    const TestBlocks data = makeBlocks(
        "", "{CYCLE_START 40 44 1}{CYCLE_START 100 104 0}A{CYCLE_FREEZE}B{CYCLE_END}C{RESTART}");
    scroller::Intro intro(m, data.blocks());
    prepareShow(intro);
    intro.showFrame();
    // lastRange counts open ranges from 0 and is -1 when none is open, so 1 means both ranges are
    // open.
    EXPECT_EQ(intro.config().lastRange(), 1);
    for (int frame = 0; frame < 8; ++frame) intro.showFrame();  // B: the newest is frozen
    EXPECT_EQ(intro.config().lastRange(), 0);
    for (int frame = 0; frame < 8; ++frame) intro.showFrame();  // C: the oldest is closed
    EXPECT_EQ(intro.config().lastRange(), -1);
    const auto d = m.display().dacSnapshot();
    // Bytes 120 to 131 are colours 40 to 43. Closing their range restored the source colours on
    // the DAC.
    EXPECT_TRUE(std::equal(d.begin() + 120, d.begin() + 132, source().begin() + 120));
}

}  // namespace
}  // namespace scroller_test
