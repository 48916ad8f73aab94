// The prompt line on row 25: slide-in, shimmer, the wait for a key, blanking and flush; and the
// keyboard buffer tests and the cursor switch it relies on.

#include "starshow/prompt_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "starshow/keyboard_buffer.h"
#include "starshow/text_console.h"
#include "support.h"

namespace {

using starshow::kPromptText;
using starshow::TextConsole;
using starshow_test::attrAt;
using starshow_test::charAt;
using starshow_test::ms;
using starshow_test::textAt;

constexpr int kPromptRow = 24;   // from 0
constexpr int kRestColumn = 27;  // from 0: the centred prompt's first column
constexpr pc::Nanos kSlideNs = 27 * 25 * pc::kNsPerMs;
constexpr pc::Nanos kCycleNs = 700 * pc::kNsPerMs;
// The text writes' BIOS work (each call's own time, cursor updates through the CRTC ports)
// adds about ten milliseconds to the slide-in and one to a shimmer cycle on top of the waits.
constexpr double kSlackNs = 15.0 * pc::kNsPerMs;
// Each wait cycle begins with the DOS idle call, which lets the clock run on to the machine's
// next event: at most a frame (mode 03h: 70.087 Hz) away.
constexpr pc::Nanos kFrameNs = pc::kNsPerSecond / 70;

class PromptTest : public testing::Test {
  protected:
    void SetUp() override {
        starshow_test::setMode(m_, 0x03);
        console_.recordNormalAttribute();
    }

    // Runs the slide-in from column 1 of row 25 in colour 1, as the prompt does.
    void slideIn(std::string_view text) {
        console_.setForeground(1);
        console_.placeCursor(1, 25);
        starshow::slideInCentred(m_, console_, text);
    }

    pc::Machine m_;
    // The longest wait here, two shimmer cycles after the slide-in, takes 2.1 s.
    pc::test::TimeLimit limit_{m_, 20};
    TextConsole console_{m_};
};

TEST_F(PromptTest, SlideInComesToRestInColumns28To52) {
    std::string firstWrite;
    const pc::Nanos start = m_.now();
    starshow_test::at(m_, start + ms(30), [&] { firstWrite = textAt(m_, kPromptRow, 0, 27); });
    slideIn(kPromptText);

    EXPECT_EQ(firstWrite, " " + std::string(kPromptText) + " ") << "first in columns 2 to 26";
    EXPECT_EQ(textAt(m_, kPromptRow, 0, 27), std::string(27, ' '));
    EXPECT_EQ(textAt(m_, kPromptRow, kRestColumn, 25), kPromptText);
    for (int column = 0; column < 52; ++column) EXPECT_EQ(attrAt(m_, kPromptRow, column), 0x01);
    for (int column = 52; column < 80; ++column) {
        EXPECT_EQ(charAt(m_, kPromptRow, column), ' ');
        EXPECT_EQ(attrAt(m_, kPromptRow, column), 0x07) << "column " << column + 1 << " untouched";
    }
    EXPECT_NEAR(static_cast<double>(m_.now() - start), static_cast<double>(kSlideNs), kSlackNs);
}

struct SlideCase {
    size_t length;
    int writes;
};

class SlideLength : public PromptTest, public testing::WithParamInterface<SlideCase> {};

TEST_P(SlideLength, StepsAreHalfTheRoomLeft) {
    const std::string text(GetParam().length, 'x');
    const pc::Nanos start = m_.now();
    slideIn(text);
    EXPECT_NEAR(static_cast<double>(m_.now() - start),
                static_cast<double>(ms(25) * GetParam().writes), kSlackNs)
        << "one 25 ms wait a step";
    const bool written = GetParam().writes > 0;
    EXPECT_EQ(charAt(m_, kPromptRow, 1), written ? 'x' : ' ');
    EXPECT_EQ(attrAt(m_, kPromptRow, 0), written ? 0x01 : 0x07);
}

INSTANTIATE_TEST_SUITE_P(Lengths, SlideLength,
                         testing::Values(SlideCase{80, 0}, SlideCase{79, 0}, SlideCase{78, 1}));

TEST_F(PromptTest, ShimmerCyclesThroughSevenColoursInTheCentredPlace) {
    std::vector<int> colours;
    const pc::Nanos start = m_.now();
    for (int step = 0; step < 7; ++step) {
        starshow_test::at(m_, start + ms(50 + 100 * step),
                          [&] { colours.push_back(attrAt(m_, kPromptRow, kRestColumn)); });
    }
    starshow::shimmerPrompt(m_, console_);
    EXPECT_EQ(colours, (std::vector<int>{1, 9, 11, 15, 11, 9, 1}));
    EXPECT_EQ(textAt(m_, kPromptRow, kRestColumn, 25), kPromptText);
    EXPECT_NEAR(static_cast<double>(m_.now() - start), static_cast<double>(kCycleNs), kSlackNs);
}

struct WaitCase {
    std::string name;
    int64_t keyAtMs;  // from the start of the prompt; negative: waiting before it starts
    uint16_t flush;
    int cycles;
};

class PromptWait : public PromptTest, public testing::WithParamInterface<WaitCase> {};

// The key test comes only after a whole shimmer cycle, so the prompt ends with the first cycle
// that finishes after the key.
TEST_P(PromptWait, EndsAfterTheCycleInWhichTheKeyCame) {
    const WaitCase& c = GetParam();
    const pc::Nanos start = m_.now();
    if (c.keyAtMs < 0) {
        starshow_test::tapAt(m_, start, starshow_test::kSpace);
        m_.elapse(ms(5));
    } else {
        starshow_test::tapAt(m_, start + ms(c.keyAtMs), starshow_test::kSpace);
    }
    const pc::Nanos begin = m_.now();
    starshow::showPromptAndWait(m_, console_, c.flush);

    const pc::Nanos waits = kSlideNs + c.cycles * kCycleNs;
    EXPECT_GE(m_.now() - begin, waits);
    EXPECT_LE(static_cast<double>(m_.now() - begin),
              static_cast<double>(waits + c.cycles * kFrameNs) + kSlackNs);
    // Blanked: the text stays in its cells, black on the normal background.
    EXPECT_EQ(textAt(m_, kPromptRow, kRestColumn, 25), kPromptText);
    for (int column = kRestColumn; column < kRestColumn + 25; ++column) {
        EXPECT_EQ(attrAt(m_, kPromptRow, column), 0x00);
    }
    EXPECT_EQ(starshow::keyWaiting(m_), c.flush != 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, PromptWait,
                         testing::Values(WaitCase{"KeyAlreadyWaiting", -1, 1, 1},
                                         WaitCase{"KeyDuringSlideIn", 300, 1, 1},
                                         WaitCase{"KeyDuringFirstCycle", 900, 1, 1},
                                         WaitCase{"KeyDuringSecondCycleKeptWithoutFlush", 1500, 0,
                                                  2}),
                         starshow_test::CaseName());

TEST_F(PromptTest, PromptTakesTheBackgroundFoundAtStartUp) {
    m_.memory().write8(0xB8001, 0x9E);  // blinking yellow on blue under the cursor
    console_.recordNormalAttribute();
    EXPECT_EQ(console_.attribute(), 0x1E);
    slideIn(kPromptText);
    EXPECT_EQ(attrAt(m_, kPromptRow, kRestColumn), 0x11);
}

TEST(KeyboardBuffer, KeyWaitingLooksAndFlushEmpties) {
    pc::Machine m;
    const pc::test::TimeLimit limit(m, 10);
    EXPECT_FALSE(starshow::keyWaiting(m));
    starshow_test::tapAt(m, m.now(), starshow_test::kSpace);
    starshow_test::tapAt(m, m.now(), starshow_test::kSpace);
    m.elapse(ms(5));
    EXPECT_TRUE(starshow::keyWaiting(m));
    EXPECT_TRUE(starshow::keyWaiting(m)) << "nothing removed";
    starshow::flushKeyboard(m);
    EXPECT_FALSE(starshow::keyWaiting(m));
    EXPECT_EQ(starshow_test::bdaWord(m, pc::bda::kKeyboardHead), 0x1E);
    EXPECT_EQ(starshow_test::bdaWord(m, pc::bda::kKeyboardTail), 0x1E);
    EXPECT_TRUE(m.interruptsEnabled());
}

TEST(CursorSwitch, SetsTheNormalOrAnEmptyShape) {
    pc::Machine m;
    starshow::setCursorVisible(m, 0);
    EXPECT_EQ(starshow_test::bdaWord(m, pc::bda::kCursorShape), 0x0E00);
    starshow::setCursorVisible(m, 2);
    EXPECT_EQ(starshow_test::bdaWord(m, pc::bda::kCursorShape), 0x0607);
}

}  // namespace
