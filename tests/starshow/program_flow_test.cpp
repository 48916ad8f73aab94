// The whole program on a fresh machine, with small fixture blocks: its phases at known virtual
// times, the screen and cursor it leaves, and the break key at each place it can strike.
//
// With keys at 3 s (star loop) the phases fall at: start-up fade to ~1.83 s, picture fade-in to
// ~2.2 s, stars until the key, flash-out and pause to ~5.33 s, slide-in to ~6.0 s, shimmer
// cycles of 0.7 s from there, then the last fade of ~1.83 s and the exit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos.h"
#include "starshow/starshow.h"
#include "support.h"

namespace {

using starshow_test::at;
using starshow_test::bdaByte;
using starshow_test::bdaWord;
using starshow_test::Cursor;
using starshow_test::cursorOf;
using starshow_test::Dac;
using starshow_test::dacOf;
using starshow_test::exitCodeOf;
using starshow_test::ms;
using starshow_test::textAt;

constexpr uint8_t kBoxColour = 5;

std::vector<uint8_t> crunched(std::vector<uint8_t> bytes) {
    bytes.insert(bytes.end(), 25, 24);  // 25 row advances end every crunched screen
    return bytes;
}

struct Fixture {
    std::vector<uint8_t> picture = std::vector<uint8_t>(64000, 0);
    std::vector<uint8_t> palette = std::vector<uint8_t>(768, 0);
    std::vector<uint8_t> prompt = crunched({14, 'P', 'R', 'O', 'M', 'P', 'T'});
    std::vector<uint8_t> closing = crunched({10, 'B', 'Y', 'E'});

    Fixture() {
        // A box of colour 5 in the middle of a black picture.
        for (int y = 50; y < 100; ++y) {
            for (int x = 100; x < 200; ++x) picture[static_cast<size_t>(y) * 320 + x] = kBoxColour;
        }
        const uint8_t colours[][3] = {{0, 0, 0},    {63, 63, 63}, {48, 48, 48},
                                      {30, 30, 30}, {0, 0, 0},    {20, 40, 60}};
        for (size_t entry = 0; entry < std::size(colours); ++entry) {
            for (size_t c = 0; c < 3; ++c) palette[entry * 3 + c] = colours[entry][c];
        }
    }
    starshow::Blocks blocks() const { return {picture, palette, prompt, closing}; }
};

class ProgramTest : public testing::Test {
  protected:
    ProgramTest() {
        m_.dos().createProcess("");
        m_.dos().writeConsole("C:\\>starshow\r\n");
        originalBreakVector_ = m_.vector(0x1B);
    }

    std::optional<int> run() {
        const starshow::Blocks blocks = fixture_.blocks();
        const pc::test::TimeLimit limit(m_, 60);  // a run that hangs fails instead
        return exitCodeOf([&] { starshow::run(m_, blocks); });
    }

    uint8_t videoMode() { return bdaByte(m_, pc::bda::kVideoMode); }

    // Pixels that differ from the picture: stars, which show only where the picture is 0.
    int starPixels() {
        int stars = 0;
        for (int i = 0; i < 64000; ++i) {
            const uint8_t shown = m_.memory().read8(0xA0000u + static_cast<uint32_t>(i));
            if (shown == fixture_.picture[static_cast<size_t>(i)]) continue;
            EXPECT_EQ(fixture_.picture[static_cast<size_t>(i)], 0) << "pixel " << i;
            EXPECT_TRUE(shown >= 1 && shown <= 3) << "pixel " << i;
            ++stars;
        }
        return stars;
    }

    static Dac textModeDac() {
        pc::Machine fresh;
        starshow_test::setMode(fresh, 0x03);
        return dacOf(fresh);
    }

    Dac fixturePalette() const {
        Dac dac;
        std::copy(fixture_.palette.begin(), fixture_.palette.end(), dac.begin());
        return dac;
    }

    static constexpr pc::ScanKey kKey = starshow_test::kSpace;

    pc::Machine m_;
    Fixture fixture_;
    pc::FarPtr originalBreakVector_;
    bool promptPageSet_ = false;
};

TEST_F(ProgramTest, RunsThroughEveryPhaseAndLeavesTheClosingScreen) {
    struct Seen {
        uint8_t mode = 0;
        uint8_t greyRed = 0;
        Dac dac{};
        int stars = 0;
        std::string promptScreen;
        std::string promptLine;
        uint16_t cursorShape = 0;
    } fading, picture, prompt;
    at(m_, ms(1000), [&] {
        fading.mode = videoMode();
        fading.greyRed = dacOf(m_)[7 * 3];
    });
    at(m_, ms(2900), [&] {
        picture.mode = videoMode();
        picture.dac = dacOf(m_);
        picture.stars = starPixels();
    });
    at(m_, ms(6400), [&] {
        prompt.mode = videoMode();
        prompt.promptScreen = textAt(m_, 0, 0, 7);
        prompt.promptLine = textAt(m_, 24, 26, 27);
        prompt.cursorShape = bdaWord(m_, pc::bda::kCursorShape);
    });
    // An extended key ends the stars like any other; its second code is never read.
    starshow_test::tapAt(m_, ms(3000), starshow_test::kRightArrow);
    starshow_test::tapAt(m_, ms(6400), starshow_test::kSpace);

    EXPECT_EQ(run(), 0);

    EXPECT_EQ(fading.mode, 0x03);
    EXPECT_GT(fading.greyRed, 0) << "the DOS screen is still fading";
    EXPECT_LT(fading.greyRed, 42);

    EXPECT_EQ(picture.mode, 0x13);
    EXPECT_EQ(picture.dac, fixturePalette());
    EXPECT_GT(picture.stars, 0);
    EXPECT_LE(picture.stars, 108);

    EXPECT_EQ(prompt.mode, 0x03);
    EXPECT_EQ(prompt.promptScreen, "PROMPT ");
    EXPECT_EQ(prompt.promptLine, " Press Any Key To Continue ");
    EXPECT_EQ(prompt.cursorShape, 0x0E00);

    EXPECT_EQ(videoMode(), 0x03);
    EXPECT_EQ(textAt(m_, 0, 0, 4), "BYE ");
    EXPECT_EQ(starshow_test::attrAt(m_, 0, 2), 0x0A);
    for (int row = 1; row < 25; ++row) EXPECT_EQ(textAt(m_, row, 0, 80), std::string(80, ' '));
    EXPECT_EQ(cursorOf(m_), (Cursor{20, 0})) << "row 21, column 1";
    EXPECT_EQ(bdaWord(m_, pc::bda::kCursorShape), 0x0607);
    EXPECT_EQ(dacOf(m_), textModeDac());
    EXPECT_EQ(m_.vector(0x1B), originalBreakVector_);
    EXPECT_TRUE(starshow_test::keyboardBufferEmpty(m_));
}

// A key waiting when the star loop starts ends it after one pass; a second key typed after it
// ends the prompt after its first shimmer cycle and is flushed.
TEST_F(ProgramTest, KeysTypedEarlyEndTheStarsAfterOnePassAndThePromptAfterOneCycle) {
    int peeks = 0;
    bool keyRead = false;
    const pc::FarPtr bios = m_.vector(0x16);
    m_.setVector(0x16, m_.dos().installCode([&](pc::Regs& r) {
        if (r.ah() == 0x00) keyRead = true;
        if (r.ah() == 0x01 && !keyRead) ++peeks;
        m_.callFar(bios, r);
    }));
    starshow_test::tapAt(m_, ms(500), starshow_test::kSpace);
    starshow_test::tapAt(m_, ms(600), starshow_test::kSpace);

    EXPECT_EQ(run(), 0);
    EXPECT_EQ(peeks, 1);
    EXPECT_EQ(textAt(m_, 0, 0, 3), "BYE");
    EXPECT_TRUE(starshow_test::keyboardBufferEmpty(m_));
}

TEST_F(ProgramTest, StartedInAGraphicsModeItSwitchesToTextFirst) {
    starshow_test::setMode(m_, 0x13);
    uint8_t modeWhileFading = 0;
    at(m_, ms(1000), [&] { modeWhileFading = videoMode(); });
    starshow_test::ctrlBreakAt(m_, ms(2900));
    EXPECT_EQ(run(), 255);
    EXPECT_EQ(modeWhileFading, 0x03);
}

TEST_F(ProgramTest, EveryRunStartsWithTheSameStars) {
    std::vector<uint8_t> first;
    at(m_, ms(2900), [&] { first = m_.memory().readBlock(pc::FarPtr{0xA000, 0}, 64000); });
    starshow_test::ctrlBreakAt(m_, ms(3000));
    run();

    pc::Machine again;
    const pc::test::TimeLimit limit(again, 60);
    again.dos().createProcess("");
    std::vector<uint8_t> second;
    again.events().schedule(ms(2900), [&] {
        second = again.memory().readBlock(pc::FarPtr{0xA000, 0}, 64000);
    });
    starshow_test::ctrlBreakAt(again, ms(3000));
    const starshow::Blocks blocks = fixture_.blocks();
    exitCodeOf([&] { starshow::run(again, blocks); });
    ASSERT_EQ(first.size(), 64000u);
    EXPECT_EQ(first, second);
}

enum class Phase { StartUpFade, Stars, FlashOut, AfterFlash, SlideIn, Shimmer, LastFade };

struct BreakCase {
    std::string name;
    Phase phase;
    int64_t breakAfterMs;  // from the start, or from the prompt page's mode set (slide-in on)
    int exitCode;
    uint8_t modeLeft;
    int breakColumn;  // where "^C" lands (from 0), or -1
};

class BreakKey : public ProgramTest, public testing::WithParamInterface<BreakCase> {};

TEST_P(BreakKey, EndsTheProgramAtTheNextKeyReadOrPromptWrite) {
    const BreakCase& c = GetParam();
    const bool fromPrompt = c.phase >= Phase::SlideIn;
    if (fromPrompt) {
        // Times on the prompt page count from its mode set, found by watching int 10h.
        const pc::FarPtr bios = m_.vector(0x10);
        m_.setVector(0x10, m_.dos().installCode([this, bios, c](pc::Regs& r) {
            const bool promptPage = r.ax == 0x0003 && !promptPageSet_;
            m_.callFar(bios, r);
            if (!promptPage) return;
            promptPageSet_ = true;
            starshow_test::ctrlBreakAt(m_, m_.now() + ms(c.breakAfterMs));
            if (c.phase == Phase::LastFade) starshow_test::tapAt(m_, m_.now() + ms(900), kKey);
        }));
    } else {
        starshow_test::ctrlBreakAt(m_, ms(c.breakAfterMs));
    }
    if (c.phase >= Phase::FlashOut) starshow_test::tapAt(m_, ms(3000), kKey);

    EXPECT_EQ(run(), c.exitCode);
    EXPECT_EQ(videoMode(), c.modeLeft);
    if (c.modeLeft == 0x13) {
        // Nothing is restored: the picture and its palette stay; "^C" went to the cursor.
        EXPECT_EQ(dacOf(m_), fixturePalette());
        EXPECT_EQ(cursorOf(m_), (Cursor{1, 0}));
    }
    if (c.breakColumn >= 0) {
        // "^C" right after the text just written, then a line break that scrolls the screen.
        EXPECT_EQ(textAt(m_, 23, c.breakColumn - 26, 28), " Press Any Key To Continue^C");
        EXPECT_EQ(textAt(m_, 24, 0, 80), std::string(80, ' '));
        EXPECT_EQ(cursorOf(m_), (Cursor{24, 0}));
    }
    EXPECT_EQ(m_.vector(0x1B), originalBreakVector_);
    // After the prompt nothing reads the break key's keystroke any more.
    EXPECT_EQ(starshow_test::keyboardBufferEmpty(m_), c.exitCode == 255);
}

INSTANTIATE_TEST_SUITE_P(
    Places, BreakKey,
    testing::Values(
        // Its keystroke ends the star loop after one pass; the key read finds the mark.
        BreakCase{"DuringTheStartUpFade", Phase::StartUpFade, 500, 255, 0x13, -1},
        BreakCase{"DuringTheStars", Phase::Stars, 2900, 255, 0x13, -1},
        // The key at 3 s ends the stars; the mark waits through the flash-out and the pause
        // and ends the program at the first write of the prompt, its slide-in's first step.
        BreakCase{"DuringTheFlashOut", Phase::FlashOut, 4000, 255, 0x03, 26},
        BreakCase{"DuringTheWaitAfterTheFlash", Phase::AfterFlash, 5100, 255, 0x03, 26},
        // The 11th step, at 275 ms, writes the text in columns 12 to 36 (from 1).
        BreakCase{"DuringTheSlideIn", Phase::SlideIn, 262, 255, 0x03, 36},
        BreakCase{"DuringTheShimmer", Phase::Shimmer, 1000, 255, 0x03, 52},
        // The key at 900 ms ends the prompt at 1375 ms; then nothing looks at the mark.
        BreakCase{"DuringTheLastFade", Phase::LastFade, 2000, 0, 0x03, -1}),
    starshow_test::CaseName());

}  // namespace
