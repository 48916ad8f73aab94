// The entry and exit effects: fades, tiles, slides and the selectors that choose them.

#include "scroller_fixture.h"
#include "video/vga.h"

namespace scroller_test {
namespace {

using Palette = std::array<uint8_t, 768>;

Palette sourcePalette() {
    Palette p{};
    std::copy_n(scroller::blocks::pictureBlock.begin() + 6, 768, p.begin());
    return p;
}

uint8_t picturePixel(uint32_t offset) {
    return scroller::blocks::pictureBlock[0x306 + offset];
}

struct EffectsRun {
    pc::Machine m;
    pc::test::TimeLimit limit{m, 60};  // the longest effect here takes under 6 s
    TestBlocks data;
    std::optional<scroller::Intro> intro;

    explicit EffectsRun(const std::string& settings) : data(makeBlocks(settings, "A{RESTART}")) {
        intro.emplace(m, data.blocks());
        intro->screen().setMode(scroller::Screen::kGraphicsMode);
    }
    scroller::Effects& effects() { return intro->effects(); }
    uint8_t video(uint32_t offset) { return m.display().peekMemory(kVideoLinear + offset); }
    // The line compare as the CRTC holds it, bits 0 to 9.
    int lineCompare() {
        auto& vga = dynamic_cast<pc::Vga&>(m.display());
        return vga.crtc(pc::vga::Crtc::LineCompare) |
               ((vga.crtc(pc::vga::Crtc::Overflow) & 0x10) ? 0x100 : 0) |
               ((vga.crtc(pc::vga::Crtc::MaxScanLine) & 0x40) ? 0x200 : 0);
    }
    uint16_t startAddress() {
        auto& vga = dynamic_cast<pc::Vga&>(m.display());
        return static_cast<uint16_t>(vga.crtc(pc::vga::Crtc::StartAddressHigh) << 8 |
                                     vga.crtc(pc::vga::Crtc::StartAddressLow));
    }
};

TEST(Effects, FadeInTakes64StepsAndReachesEveryTargetExactly) {
    EffectsRun run("entryEffect = fade\n");
    DacBlockWriteCounter writes(run.m);
    run.intro->effects().runEntryEffect();
    EXPECT_EQ(writes.count(), 1 + 64);  // all black first, then one write a step
    EXPECT_EQ(run.m.display().dacSnapshot(), sourcePalette());
    for (const uint32_t offset : {0u, 12345u, 63999u})
        EXPECT_EQ(run.video(offset), picturePixel(offset));
}

TEST(Effects, FadeInStepsEveryByteUpByOneUntilItsTarget) {
    EffectsRun run("entryEffect = fade\n");
    Palette halfway{};
    // Before the 34th write the DAC shows black and 32 steps.
    DacBlockWriteCounter writes(run.m, [&](int done) {
        if (done == 33) halfway = run.m.display().dacSnapshot();
    });
    run.effects().runEntryEffect();
    const Palette target = sourcePalette();
    for (size_t i = 0; i < target.size(); ++i) {
        ASSERT_EQ(halfway[i], std::min<uint8_t>(target[i], 32)) << "byte " << i;
    }
}

TEST(Effects, FadeToBlackStartsFromTheDacAndTakes64Steps) {
    EffectsRun run("exitEffect = fade\n");
    run.effects().showPicture();
    run.m.out8(0x3C8, 7);
    for (const uint8_t c : {63, 1, 40}) run.m.out8(0x3C9, c);  // a cycled colour
    DacBlockWriteCounter writes(run.m);
    run.effects().runExitEffect();
    EXPECT_EQ(writes.count(), 64);
    EXPECT_EQ(run.m.display().dacSnapshot(), Palette{});
    EXPECT_EQ(run.intro->config().fadeOutSteps(), 0);
    // The exit fade sets both counters back to 64 first, so it runs after any other fade.
    run.effects().runExitEffect();
    EXPECT_EQ(writes.count(), 2 * 64);
}

TEST(Effects, PreEffectFadesTheTextScreensColours) {
    EffectsRun run("preEffect = fade\n");
    run.intro->screen().setMode(scroller::Screen::kTextMode);
    ASSERT_NE(run.m.display().dacSnapshot(), Palette{});
    run.effects().runPreEffect();
    EXPECT_EQ(run.m.display().dacSnapshot(), Palette{});
}

TEST(Effects, UnlistedSelectorsSelectNothing) {
    for (const char* settings : {"preEffect = 0\nentryEffect = 0\nexitEffect = 0\n",
                                 "preEffect = 3\nentryEffect = 5\nexitEffect = 255\n"}) {
        EffectsRun run(settings);
        const Palette modeDefault = run.m.display().dacSnapshot();
        DacBlockWriteCounter writes(run.m);
        const pc::Nanos before = run.m.now();
        run.effects().runPreEffect();
        run.effects().runEntryEffect();
        run.effects().runExitEffect();
        EXPECT_EQ(run.m.now(), before);
        EXPECT_EQ(writes.count(), 0);
        EXPECT_EQ(run.m.display().dacSnapshot(), modeDefault);
        for (const uint32_t offset : {0u, 30000u, 63999u}) EXPECT_EQ(run.video(offset), 0);
    }
}

TEST(Effects, AllZeroTileOrderHandlesTheTopLeftTileOneFrameEach160Times) {
    EffectsRun run("entryEffect = tiles\n");
    const uint64_t framesBefore = run.m.framesCompleted();
    run.effects().runEntryEffect();
    const uint64_t frames = run.m.framesCompleted() - framesBefore;
    EXPECT_GE(frames, 159u);
    EXPECT_LE(frames, 160u);
    EXPECT_EQ(run.intro->config().tileIndex(), 160);
    for (uint32_t y = 0; y < 200; ++y) {
        for (uint32_t x = 0; x < 320; ++x) {
            const uint32_t offset = y * 320 + x;
            const uint8_t expected = (x < 20 && y < 20) ? picturePixel(offset) : 0;
            ASSERT_EQ(run.video(offset), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(run.m.display().dacSnapshot(), sourcePalette());
}

TEST(Effects, TileOrdersRevealAndClearEveryListedTile) {
    EffectsRun run(
        "entryEffect = tiles\nentryTileOrder = spiral\nexitEffect = tiles\n"
        "exitTileOrder = rows\n");
    run.effects().runEntryEffect();
    for (uint32_t offset = 0; offset < 64000; ++offset) {
        ASSERT_EQ(run.video(offset), picturePixel(offset)) << offset;
    }
    run.effects().runExitEffect();
    for (uint32_t offset = 0; offset < 64000; ++offset) ASSERT_EQ(run.video(offset), 0) << offset;
}

TEST(Effects, OnlyListedTilesAreCleared) {
    std::string order = "exitTileOrder =";
    for (int i = 0; i < 160; ++i) order += " 0x95";
    EffectsRun run("exitEffect = tiles\n" + order + "\n");
    run.effects().showPicture();
    run.effects().runExitEffect();
    for (uint32_t y = 0; y < 200; ++y) {
        for (uint32_t x = 0; x < 320; ++x) {
            const bool cleared = y >= 180 && x >= 100 && x < 120;  // row 9, column 5
            ASSERT_EQ(run.video(y * 320 + x), cleared ? 0 : picturePixel(y * 320 + x));
        }
    }
}

// The split line values in the order they were set, one a frame.
std::vector<int> splitLineSequence(EffectsRun& run, const std::function<void()>& effect) {
    std::vector<int> values;
    FrameProbe probe(run.m, [&] {
        const int line = run.lineCompare();
        if (values.empty() || values.back() != line) values.push_back(line);
    });
    effect();
    run.m.elapse(20 * pc::kNsPerMs);  // the frame in whose retrace the last value was set
    EXPECT_EQ(run.intro->config().splitLine(), values.back());
    return values;
}

TEST(Effects, SlideUpSetsTheSplitLineFrom400DownToZero) {
    for (const int step : {1, 16, 400}) {
        EffectsRun run("entryEffect = slide\nentrySlideStep = " + std::to_string(step) + "\n");
        std::vector<int> expected;
        for (int line = 400; line >= 0; line -= step) expected.push_back(line);
        const auto seen = splitLineSequence(run, [&] { run.effects().runEntryEffect(); });
        // The probe first sees the default line compare (3FFh) of the mode set.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), 0x3FF);
        EXPECT_EQ(std::vector<int>(seen.begin() + 1, seen.end()), expected) << "step " << step;
        EXPECT_EQ(run.startAddress(), 0x7FFF);
        EXPECT_EQ(run.video(0), picturePixel(0));
        EXPECT_EQ(run.video(63999), picturePixel(63999));
    }
}

TEST(Effects, SlideDownEndsOnTheFirstValueAbove401) {
    for (const int step : {1, 7, 110}) {
        EffectsRun run("exitEffect = slide\nexitSlideStep = " + std::to_string(step) + "\n");
        run.effects().showPicture();
        std::vector<int> expected;
        int line = 0;
        do {
            line += step;
            expected.push_back(line);
        } while (line <= 401);
        const auto seen = splitLineSequence(run, [&] { run.effects().runExitEffect(); });
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(std::vector<int>(seen.begin() + 1, seen.end()), expected) << "step " << step;
        EXPECT_EQ(run.startAddress(), 0x7FFF);
    }
}

TEST(Effects, SplitLineBit8GoesIntoTheOverflowRegisterDespiteItsProtectBit) {
    EffectsRun run("exitEffect = slide\nexitSlideStep = 110\n");
    auto& vga = dynamic_cast<pc::Vga&>(run.m.display());
    const uint8_t overflowBefore = vga.crtc(pc::vga::Crtc::Overflow);
    run.effects().runExitEffect();  // ends on 440: bit 8 set
    EXPECT_EQ(run.lineCompare(), 440);
    // Only the line compare's bit changed in the overflow register.
    EXPECT_EQ(vga.crtc(pc::vga::Crtc::Overflow) & ~0x10, overflowBefore & ~0x10);
}

}  // namespace
}  // namespace scroller_test
