// The scroll-text reader and the scroller: where glyphs stand frame by frame, which frames read
// the text, and what the codes do to the speed.

#include <algorithm>
#include <cstring>
#include <functional>

#include "scroller_fixture.h"

namespace scroller_test {
namespace {

struct ShowRun {
    pc::Machine m;
    pc::test::TimeLimit limit{m, 30};  // 150 frames, the most a test here shows, take 2.1 s
    TestBlocks data;
    std::optional<scroller::Intro> intro;

    ShowRun(const std::string& settings, const std::string& text, bool patternSheet = true)
        : data(makeBlocks(settings, text)) {
        if (patternSheet) data.font = patternFont();
        intro.emplace(m, data.blocks());
        prepareShow(*intro);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) intro->showFrame();
    }
    scroller::IntroConfig& config() { return intro->config(); }
};

// Compares the whole band with the model; reports the first difference.
void expectBand(pc::Machine& m, const BandModel& model, int frames) {
    for (int row = 0; row < model.glyphHeight; ++row) {
        for (int column = 0; column < model.visibleWidth; ++column) {
            const uint8_t expected = model.pixel(frames, column, row);
            const uint8_t shown = bandPixel(m, column, row);
            if (shown != expected) {
                ADD_FAILURE() << "after " << frames << " frames, band column " << column << ", row "
                              << row << " shows " << int{shown} << ", expected " << int{expected};
                return;
            }
        }
    }
}

TEST(TextScroller, FirstFrameShowsThreeColumnsOfTheFirstGlyphAtTheRightEnd) {
    pc::Machine m;
    const pc::test::TimeLimit limit(m, 30);
    scroller::Intro intro(m, builtIn());
    prepareShow(intro);
    intro.showFrame();
    const auto& font = scroller::blocks::fontSheet;
    const int first = sheetOffsetOf('*');
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 286; ++column) {
            const uint8_t expected =
                column >= 283 ? font[first + row * kScreenWidthPx + column - 283] : 0;
            ASSERT_EQ(bandPixel(m, column, row), expected) << "column " << column << " row " << row;
        }
    }
    // Just outside the band the picture is untouched.
    const auto& picture = scroller::blocks::pictureBlock;
    EXPECT_EQ(m.display().peekMemory(kVideoLinear + 154 * kScreenWidthPx + 200),
              picture[0x306 + 154 * kScreenWidthPx + 200]);
    EXPECT_EQ(m.display().peekMemory(kVideoLinear + 160 * kScreenWidthPx + 302),
              picture[0x306 + 160 * kScreenWidthPx + 302]);
}

TEST(TextScroller, BuiltInShowMatchesTheModelAfterManyFrames) {
    pc::Machine m;
    const pc::test::TimeLimit limit(m, 120);
    scroller::Intro intro(m, builtIn());
    prepareShow(intro);
    // The built-in text's glyph bytes, up to its RESTART.
    BandModel model;
    for (uint16_t i = 0; intro.config().scrollText(i) != 0xE7; ++i) {
        model.glyphs.push_back(intro.config().scrollText(i));
    }
    ASSERT_EQ(model.glyphs.size(), 207u);
    model.sheet = [](int x, int y) { return scroller::blocks::fontSheet[y * kScreenWidthPx + x]; };
    // 1700 frames (24 s) run through the text and well into its second pass.
    int done = 0;
    for (const int frames : {1, 8, 9, 57, 400, 1700}) {
        for (; done < frames; ++done) intro.showFrame();
        expectBand(m, model, frames);
    }
}

// Glyphs 24 columns apart at most speeds, 25 at speed 5 (they join without overlap).
class GlyphSpacing : public testing::TestWithParam<int> {};

TEST_P(GlyphSpacing, GlyphsStandWhereTheModelPutsThem) {
    const int speed = GetParam();
    ShowRun run("scrollSpeed = " + std::to_string(speed) + "\n",
                "ABCDEFGHIJKLMNOPQRSTUVWXYZ{RESTART}");
    BandModel model{.glyphs = {}, .sheet = patternPixel, .speed = speed};
    for (char c = 'A'; c <= 'Z'; ++c) model.glyphs.push_back(static_cast<uint8_t>(c));
    int done = 0;
    for (const int frames : {1, 2, 7, 8, 9, 10, 17, 60, 150}) {
        run.frames(frames - done);
        done = frames;
        expectBand(run.m, model, frames);
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, GlyphSpacing, testing::Values(1, 2, 3, 4, 5, 6, 8, 12, 24));

// The text is read in the first frame and then whenever the last glyph has moved at least
// glyphWidth - 1 pixels, compared as bytes.
struct ReadFramesCase {
    const char* name;
    std::string settings;
    std::vector<int> framesThatRead;  // among the first 20
};

class ReadFrames : public testing::TestWithParam<ReadFramesCase> {};

TEST_P(ReadFrames, TextIsReadInTheseFrames) {
    const ReadFramesCase& c = GetParam();
    ShowRun run(c.settings, "ABCDEFGHIJKLMNOPQRSTUVWXYZ{RESTART}");
    std::vector<int> reads;
    for (int frame = 1; frame <= 20; ++frame) {
        const uint16_t before = run.config().textIndex();
        run.frames(1);
        if (run.config().textIndex() != before) reads.push_back(frame);
    }
    EXPECT_EQ(reads, c.framesThatRead);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, ReadFrames,
    testing::Values(
        ReadFramesCase{"Speed3", "scrollSpeed = 3\n", {1, 9, 17}},
        ReadFramesCase{"Speed7", "scrollSpeed = 7\n", {1, 5, 9, 13, 17}},
        ReadFramesCase{"Speed24", "scrollSpeed = 24\n", {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                         11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        ReadFramesCase{"Speed25", "scrollSpeed = 25\n", {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                         11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        // Width 8: due at 7 pixels, after 3 frames of 3.
        ReadFramesCase{"Width8", "scrollSpeed = 3\nglyphWidth = 8\n", {1, 4, 7, 10, 13, 16, 19}}),
    CaseName());

TEST(TextScroller, CodesAreAllTakenInTheFrameOfTheGlyphAfterThem) {
    ShowRun run("scrollSpeed = 3\n",
                "{SPEED_UP}{SPEED_UP}{CYCLE_START 40 44 0}{COLOUR_COPY 1 2 50}A"
                "{SLOW_DOWN}{SLOW_DOWN}{CYCLE_END}B{RESTART}");
    run.frames(1);
    EXPECT_EQ(run.config().scrollSpeed(), 5);
    EXPECT_EQ(run.config().lastRange(), 0);
    EXPECT_EQ(run.config().textIndex(), 10);  // the 'A'
    EXPECT_EQ(run.config().sinceGlyph(), 5);
    // Five columns of A already show at the right end of the band.
    for (int column = 0; column < 286; ++column) {
        const uint8_t expected = column >= 281 ? patternPixel(1 + column - 281, 1) : 0;
        ASSERT_EQ(bandPixel(run.m, column, 0), expected) << column;
    }
}

TEST(TextScroller, RestartTakesNoFrameOfItsOwn) {
    ShowRun run("scrollSpeed = 3\n", "AB{RESTART}");
    BandModel model{.glyphs = {'A', 'B'}, .sheet = patternPixel};
    run.frames(17);
    EXPECT_EQ(run.config().textIndex(), 0);  // RESTART and A read in frame 17
    expectBand(run.m, model, 17);
    run.frames(30);
    expectBand(run.m, model, 47);
}

TEST(TextScroller, AtSpeedZeroEveryFrameReadsAGlyphThatIsNeverShown) {
    ShowRun run(
        "scrollSpeed = 0\n",
        "ABC{SPEED_UP}{SPEED_UP}{SPEED_UP}DEFGHIJ{SLOW_DOWN}{SLOW_DOWN}{SLOW_DOWN}Z{RESTART}");
    for (int frame = 1; frame <= 3; ++frame) {
        run.frames(1);
        EXPECT_EQ(run.config().textIndex(), frame - 1);
        for (int column = 0; column < 286; ++column) ASSERT_EQ(bandPixel(run.m, column, 5), 0);
    }
    // The fourth frame reads the speed codes and D, which moves at once.
    run.frames(1);
    EXPECT_EQ(run.config().scrollSpeed(), 3);
    BandModel model{.glyphs = {'D', 'E', 'F', 'G', 'H', 'I', 'J'}, .sheet = patternPixel};
    expectBand(run.m, model, 1);
    run.frames(20);
    expectBand(run.m, model, 21);
}

TEST(TextScroller, GlyphWithOffsetZeroCopiesTheSheetsTopLeftCorner) {
    ShowRun run("scrollSpeed = 3\n", "{0x00}{RESTART}");
    run.frames(1);
    for (int row = 0; row < 24; ++row) {
        for (int column = 283; column < 286; ++column) {
            ASSERT_EQ(bandPixel(run.m, column, row), patternPixel(column - 283, row));
        }
    }
}

TEST(TextScroller, ScrollIsOneOverlappingForwardMoveOfTheWholeBuffer) {
    ShowRun run("scrollSpeed = 7\n", "A{RESTART}");
    run.frames(1);  // the first glyph is in; the next is due in frame 5
    const int size = (286 + 25) * 24;
    std::vector<uint8_t> buffer(size);
    for (int i = 0; i < size; ++i) {
        buffer[i] = static_cast<uint8_t>(i * 13 + 5);
        run.m.memory().write8(run.config().scrollBuffer(static_cast<uint16_t>(i)), buffer[i]);
    }
    run.frames(1);
    std::memmove(buffer.data(), buffer.data() + 7, size - 7);
    for (int i = 0; i < size; ++i) {
        ASSERT_EQ(run.m.memory().read8(run.config().scrollBuffer(static_cast<uint16_t>(i))),
                  buffer[i])
            << "buffer byte " << i;
    }
    EXPECT_EQ(run.config().sinceGlyph(), 14);
}

// What the codes leave behind after a number of frames: the speed, the range stack and the
// working palette and the DAC, both against the picture's own palette.
using Palette = std::vector<uint8_t>;  // 768 bytes

Palette rotatedColours(Palette p, int first, int end, int times) {
    for (int t = 0; t < times; ++t) {
        std::rotate(p.begin() + first * 3, p.begin() + first * 3 + 3, p.begin() + end * 3);
    }
    return p;
}

Palette copiedColours(Palette p, int first, int end, int to) {
    const Palette from = p;
    for (int i = 0; i < (end - first) * 3; ++i) p.at(to * 3 + i) = from.at(first * 3 + i);
    return p;
}

struct CodeCase {
    const char* name;
    std::string text;
    int frames;
    uint16_t speed;
    int16_t lastRange;
    std::function<Palette(const Palette&)> cycle;  // from the source palette
    std::function<Palette(const Palette&)> dac;
};

class CodeEffects : public testing::TestWithParam<CodeCase> {};

TEST_P(CodeEffects, LeaveThisSpeedRangeStackAndPalette) {
    const CodeCase& c = GetParam();
    ShowRun run("scrollSpeed = 3\n", c.text);
    const pc::test::TimeLimit frameLimit(run.m, 5);  // a frame that never ends fails the test
    const Palette source(run.data.picture.begin() + 6, run.data.picture.begin() + 6 + 768);
    run.frames(c.frames);
    EXPECT_EQ(run.config().scrollSpeed(), c.speed);
    EXPECT_EQ(run.config().lastRange(), c.lastRange);
    Palette cycle(768);
    for (uint16_t i = 0; i < 768; ++i)
        cycle[i] = run.m.memory().read8(run.config().cyclePalette(i));
    EXPECT_EQ(cycle, c.cycle(source));
    const auto shown = run.m.display().dacSnapshot();
    EXPECT_EQ(Palette(shown.begin(), shown.end()), c.dac(source));
}

// Speed 3: the text is read in frames 1, 9 and 17; a range rotates in every frame from the
// one that opens it up to the one before the frame that closes it, and the DAC shows it as it
// stood before the last rotation.
INSTANTIATE_TEST_SUITE_P(
    Codes, CodeEffects,
    testing::Values(
        CodeCase{"SlowDown", "{SLOW_DOWN}{SLOW_DOWN}ABCDEF{SPEED_UP}{SPEED_UP}{RESTART}", 1, 1, -1,
                 [](const Palette& p) { return p; }, [](const Palette& p) { return p; }},
        CodeCase{"SpeedUp", "{SPEED_UP}{SPEED_UP}ABCDEF{SLOW_DOWN}{SLOW_DOWN}{RESTART}", 1, 5, -1,
                 [](const Palette& p) { return p; }, [](const Palette& p) { return p; }},
        CodeCase{"CycleEndRestoresTheColours", "{CYCLE_START 40 45 0}A{CYCLE_END}BCDEF{RESTART}",
                 12, 3, -1, [](const Palette& p) { return p; }, [](const Palette& p) { return p; }},
        CodeCase{"CycleFreezeKeepsTheColours", "{CYCLE_START 40 45 0}A{CYCLE_FREEZE}BCDEF{RESTART}",
                 12, 3, -1, [](const Palette& p) { return rotatedColours(p, 40, 45, 8); },
                 [](const Palette& p) { return rotatedColours(p, 40, 45, 7); }},
        CodeCase{
            "CycleEndClosesOnlyTheNewest",
            "{CYCLE_START 40 45 0}{CYCLE_START 100 103 0}A{CYCLE_END}BCDEF{CYCLE_END}G{RESTART}", 9,
            3, 0, [](const Palette& p) { return rotatedColours(p, 40, 45, 9); },
            [](const Palette& p) { return rotatedColours(p, 40, 45, 8); }},
        // Operands close together, so that any two of them taken for each other still copy
        // within the palette, and copy something else.
        CodeCase{"ColourCopyOverlapping", "{COLOUR_COPY 10 13 12}ABCDEF{RESTART}", 1, 3, -1,
                 [](const Palette& p) { return copiedColours(p, 10, 13, 12); },
                 [](const Palette& p) { return copiedColours(p, 10, 13, 12); }},
        CodeCase{"ColourCopy", "{COLOUR_COPY 10 13 60}ABCDEF{RESTART}", 3, 3, -1,
                 [](const Palette& p) { return copiedColours(p, 10, 13, 60); },
                 [](const Palette& p) { return copiedColours(p, 10, 13, 60); }},
        CodeCase{"ColourCopyDownwards", "{COLOUR_COPY 200 204 7}ABCDEF{RESTART}", 1, 3, -1,
                 [](const Palette& p) { return copiedColours(p, 200, 204, 7); },
                 [](const Palette& p) { return copiedColours(p, 200, 204, 7); }},
        // Delay 2: rotations in frames 1, 4 and 7.
        CodeCase{"CycleStartDelay", "{CYCLE_START 40 45 2}ABCDEF{CYCLE_END}G{RESTART}", 7, 3, 0,
                 [](const Palette& p) { return rotatedColours(p, 40, 45, 3); },
                 [](const Palette& p) { return rotatedColours(p, 40, 45, 2); }},
        CodeCase{"CycleStartDelayLater", "A{CYCLE_START 40 45 3}BCDEF{CYCLE_END}G{RESTART}", 17, 3,
                 0, [](const Palette& p) { return rotatedColours(p, 40, 45, 3); },
                 [](const Palette& p) { return rotatedColours(p, 40, 45, 2); }}),
    CaseName());

// The row table holds the step from one row's start to the next: the band's rows land where
// the running sum of the steps puts them, whatever the steps are.
TEST(TextScroller, RowsStandWhereTheRowStepsAddUpTo) {
    ShowRun run("band = rect 16 40 200\n", "ABCDEFGHIJ{RESTART}");
    const pc::test::TimeLimit frameLimit(run.m, 5);  // a frame that never ends fails the test
    std::vector<uint16_t> steps(24);
    for (int r = 0; r < 24; ++r) {
        steps[r] = static_cast<uint16_t>(r == 0 ? 7 : kScreenWidthPx * (1 + r % 3) + r % 5);
        run.config().setWord(static_cast<uint16_t>(scroller::config::kRowOffsets + 2 * r),
                             steps[r]);
    }
    run.frames(40);
    int rowStart = 0;
    for (int row = 0; row < 24; ++row) {
        rowStart += steps[row];
        for (int column = 0; column < 200; ++column) {
            const uint16_t offset = run.config().columnOffset(static_cast<uint16_t>(column));
            const uint8_t buffered = run.m.memory().read8(
                run.config().scrollBuffer(static_cast<uint16_t>(row * (200 + 25) + column)));
            ASSERT_EQ(run.m.display().peekMemory(kVideoLinear + rowStart + offset), buffered)
                << "row " << row << " column " << column;
        }
    }
}

// The band is drawn once the retrace has begun, never before it: when a retrace ends the band
// shows the buffer as it stood before the move the next frame has already made.
TEST(TextScroller, BandIsDrawnAfterTheRetraceBegins) {
    ShowRun run("scrollSpeed = 3\n", "ABCDEFGHIJ{RESTART}");
    const pc::test::TimeLimit frameLimit(run.m, 5);  // a frame that never ends fails the test
    int retraces = 0;
    int mismatches = 0;
    FrameProbe probe(run.m, [&] {
        ++retraces;
        for (int row = 0; row < 24; ++row) {
            for (int column = 0; column + 3 < 286; ++column) {
                const uint8_t buffered = run.m.memory().read8(
                    run.config().scrollBuffer(static_cast<uint16_t>(row * (286 + 25) + column)));
                if (bandPixel(run.m, column + 3, row) != buffered) ++mismatches;
            }
        }
    });
    run.frames(40);
    EXPECT_GE(retraces, 39);
    EXPECT_EQ(mismatches, 0);
}

TEST(TextScroller, WaveBandFollowsItsColumnTable) {
    ShowRun run("band = wave 20 100 200 12 50\n", "ABCDEFGHIJ{RESTART}");
    run.frames(40);
    for (int column = 0; column < 200; ++column) {
        const uint16_t offset = run.config().columnOffset(static_cast<uint16_t>(column));
        for (int row = 0; row < 24; ++row) {
            const uint8_t buffered = run.m.memory().read8(
                run.config().scrollBuffer(static_cast<uint16_t>(row * (200 + 25) + column)));
            ASSERT_EQ(run.m.display().peekMemory(kVideoLinear + offset + row * kScreenWidthPx),
                      buffered);
        }
    }
    // The curve itself: column 0 on row 100, a quarter wavelength later 12 rows lower.
    EXPECT_EQ(run.config().columnOffset(0), 100 * kScreenWidthPx + 20);
    EXPECT_EQ(run.config().columnOffset(12), 112 * kScreenWidthPx + 32);
}

}  // namespace
}  // namespace scroller_test
