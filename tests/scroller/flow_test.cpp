// The program from start to end: which keys end the show, what the keyboard guard keeps from
// the BIOS, and the screen and message left behind.

#include <algorithm>

#include "bios/bda.h"
#include "bios/bios.h"
#include "devices/keyboard.h"
#include "scroller_fixture.h"

namespace scroller_test {
namespace {

constexpr pc::ScanKey kEsc{0x01};
constexpr uint16_t kEscKeystroke = 0x011B;
constexpr uint16_t kAKeystroke = 0x1E61;

uint8_t bda8(pc::Machine& m, uint16_t offset) {
    return m.memory().read8(pc::bda::at(offset));
}

// The keystrokes waiting in the BIOS buffer, oldest first.
std::vector<uint16_t> bufferedKeys(pc::Machine& m) {
    std::vector<uint16_t> keys;
    uint16_t head = m.memory().read16(pc::bda::at(pc::bda::kKeyboardHead));
    const uint16_t tail = m.memory().read16(pc::bda::at(pc::bda::kKeyboardTail));
    while (head != tail) {
        keys.push_back(m.memory().read16(pc::bda::at(head)));
        head = static_cast<uint16_t>(
            head + 2 == pc::bda::kKeyboardBufferEnd ? pc::bda::kKeyboardBuffer : head + 2);
    }
    return keys;
}

void press(pc::Machine& m, double seconds, pc::ScanKey key) {
    atSeconds(m, seconds, [&m, key] {
        m.keyboard().keyDown(key);
        m.keyboard().keyUp(key);
    });
}

struct KeyCase {
    const char* name;
    std::vector<pc::ScanKey> held;  // pressed in this order, released in reverse
    bool endsShow;
};

class KeysDuringTheShow : public testing::TestWithParam<KeyCase> {};

TEST_P(KeysDuringTheShow, OnlyEscAndTheKeypadSignsEndIt) {
    const KeyCase& c = GetParam();
    pc::Machine m;
    scroller::Intro intro(m, builtIn());
    std::vector<uint8_t> shiftStates;
    atSeconds(m, 1.0, [&] {
        for (const pc::ScanKey key : c.held) m.keyboard().keyDown(key);
    });
    atSeconds(m, 1.7, [&] { shiftStates.push_back(bda8(m, pc::bda::kKeyboardFlags1)); });
    atSeconds(m, 1.8, [&] {
        for (auto key = c.held.rbegin(); key != c.held.rend(); ++key) m.keyboard().keyUp(*key);
    });
    const pc::FarPtr biosKeyboard = m.vector(9);
    atSeconds(m, 1.9, [&] { EXPECT_NE(m.vector(9), biosKeyboard); });
    const std::optional<int> exitCode = runProgram(m, intro, 3.0);
    if (c.endsShow) {
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(m.vector(9), biosKeyboard);
    } else {
        EXPECT_EQ(exitCode, std::nullopt);
        EXPECT_TRUE(bufferedKeys(m).empty());
        EXPECT_EQ(bda8(m, pc::bda::kKeyboardFlags1), 0);
        EXPECT_EQ(bda8(m, pc::bda::kKeyboardFlags2), 0);
        EXPECT_EQ(shiftStates, std::vector<uint8_t>{0});  // while held, too
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeysDuringTheShow,
    testing::Values(KeyCase{"Esc", {kEsc}, true}, KeyCase{"KeypadMinus", {{0x4A}}, true},
                    KeyCase{"KeypadPlus", {{0x4E}}, true}, KeyCase{"Letter", {{0x1E}}, false},
                    KeyCase{"Enter", {{0x1C}}, false},
                    KeyCase{"KeypadEnter", {{0x1C, true}}, false},
                    KeyCase{"CursorUp", {{0x48, true}}, false},
                    KeyCase{"ShiftCtrlAlt", {{0x2A}, {0x1D}, {0x38}}, false},
                    KeyCase{"RightCtrlAlt", {{0x1D, true}, {0x38, true}}, false},
                    KeyCase{"CtrlBreak", {{0x1D}, {0x46, true}}, false},
                    KeyCase{"CapsLock", {{0x3A}}, false}, KeyCase{"F10", {{0x44}}, false},
                    KeyCase{"Pause", {{0x45, false, true}}, false}),
    CaseName());

// A key that reaches the BIOS before the show (typed before the start, or while the entry
// effect runs under the guard) ends the show after its first frame.
struct QueuedKeyCase {
    const char* name;
    std::string settings;
    double pressAt;  // negative: before the program starts
};

class QueuedKey : public testing::TestWithParam<QueuedKeyCase> {};

TEST_P(QueuedKey, EndsTheShowAfterItsFirstFrame) {
    const QueuedKeyCase& c = GetParam();
    pc::Machine m;
    const TestBlocks data = makeBlocks(c.settings, "ABC{RESTART}");
    scroller::Intro intro(m, data.blocks());
    if (c.pressAt < 0) {
        m.keyboard().keyDown(kEsc);
        m.keyboard().keyUp(kEsc);
        m.elapse(pc::kNsPerMs);
        ASSERT_EQ(bufferedKeys(m), std::vector<uint16_t>{kEscKeystroke});
    } else {
        press(m, c.pressAt, kEsc);
    }
    EXPECT_EQ(runProgram(m, intro, 20.0), 0);
    EXPECT_EQ(intro.config().textIndex(), 0);   // one glyph read
    EXPECT_EQ(intro.config().sinceGlyph(), 3);  // and one scroll
}

INSTANTIATE_TEST_SUITE_P(
    When, QueuedKey,
    testing::Values(QueuedKeyCase{"BeforeTheStart", "", -1},
                    QueuedKeyCase{"DuringTheSlideUp", "entryEffect = slide\n", 1.0},
                    QueuedKeyCase{"DuringTheTiles", "entryEffect = tiles\n", 1.0},
                    QueuedKeyCase{"DuringThePreFade", "preEffect = fade\n", 0.01}),
    CaseName());

// Every key the guard drops is acknowledged to the interrupt controller too: keys the show
// ignores, however many, never keep a later Esc from ending it.
class DroppedKeysThenEsc : public testing::TestWithParam<int> {};

TEST_P(DroppedKeysThenEsc, EscStillEndsTheShow) {
    const int dropped = GetParam();
    pc::Machine m;
    scroller::Intro intro(m, builtIn());
    for (int i = 0; i < dropped; ++i) press(m, 1.0 + 0.05 * i, {0x1E});
    press(m, 2.0, kEsc);
    EXPECT_EQ(runProgram(m, intro, 4.0), 0);
    EXPECT_LT(m.now(), 3 * pc::kNsPerSecond);
    EXPECT_TRUE(bufferedKeys(m).empty());
}

INSTANTIATE_TEST_SUITE_P(Count, DroppedKeysThenEsc, testing::Values(1, 2, 5));

// The show ends on the first waiting key and takes only that one: the others stay queued.
TEST(Flow, TakesOnlyTheKeyThatEndedTheShow) {
    pc::Machine m;
    const TestBlocks data = makeBlocks("", "ABC{RESTART}");
    scroller::Intro intro(m, data.blocks());
    for (int i = 0; i < 3; ++i) {
        m.keyboard().keyDown(kEsc);
        m.keyboard().keyUp(kEsc);
        m.elapse(pc::kNsPerMs);
    }
    ASSERT_EQ(bufferedKeys(m).size(), 3u);
    EXPECT_EQ(runProgram(m, intro, 20.0), 0);
    EXPECT_EQ(bufferedKeys(m), (std::vector<uint16_t>{kEscKeystroke, kEscKeystroke}));
}

// The guard is in place for the whole entry effect: a key it drops while the picture comes in
// never reaches the BIOS, and the show runs on until Esc.
class KeyDuringTheEntryEffect : public testing::TestWithParam<QueuedKeyCase> {};

TEST_P(KeyDuringTheEntryEffect, IsDroppedAndTheShowRunsOn) {
    const QueuedKeyCase& c = GetParam();
    pc::Machine m;
    const TestBlocks data = makeBlocks(c.settings, "ABC{RESTART}");
    scroller::Intro intro(m, data.blocks());
    press(m, c.pressAt, {0x1E});
    press(m, 9.0, kEsc);
    EXPECT_EQ(runProgram(m, intro, 20.0), 0);
    EXPECT_GT(m.now(), 9 * pc::kNsPerSecond);
    EXPECT_TRUE(bufferedKeys(m).empty());
}

INSTANTIATE_TEST_SUITE_P(
    When, KeyDuringTheEntryEffect,
    testing::Values(QueuedKeyCase{"DuringTheSlideUp", "entryEffect = slide\n", 1.0},
                    QueuedKeyCase{"DuringTheTiles", "entryEffect = tiles\n", 1.0},
                    QueuedKeyCase{"AtTheFirstTile", "entryEffect = tiles\n", 0.02}),
    CaseName());

using Palette = std::vector<uint8_t>;

Palette dacOf(pc::Machine& m) {
    const auto d = m.display().dacSnapshot();
    return Palette(d.begin(), d.end());
}

// The built-in picture's palette with its colours 10 to 12 copied onto 60 to 62, as the text
// {COLOUR_COPY 10 13 60} leaves the DAC.
Palette copiedPalette(const TestBlocks& data) {
    Palette p(data.picture.begin() + 6, data.picture.begin() + 6 + 768);
    std::copy(p.begin() + 30, p.begin() + 39, p.begin() + 180);
    return p;
}

// The exit fade starts from what the DAC shows when the show ends, not from the picture's
// palette: every step takes one off every non-zero value of the one before.
TEST(Flow, ExitFadeStartsFromTheDac) {
    pc::Machine m;
    const TestBlocks data = makeBlocks("exitEffect = fade\n", "{COLOUR_COPY 10 13 60}ABC{RESTART}");
    scroller::Intro intro(m, data.blocks());
    std::vector<Palette> beforeEachWrite;
    DacBlockWriteCounter counter(m, [&](int) { beforeEachWrite.push_back(dacOf(m)); });
    Palette afterTheFade;
    const pc::FarPtr bios = m.vector(0x10);
    m.setVector(0x10, m.dos().installCode([&](pc::Regs& r) {
        if (r.ax == 0x0003) afterTheFade = dacOf(m);
        m.callFar(bios, r);
    }));
    press(m, 1.0, kEsc);
    ASSERT_EQ(runProgram(m, intro, 5.0), 0);
    ASSERT_GE(beforeEachWrite.size(), 64u);
    const Palette showEnd = copiedPalette(data);
    ASSERT_NE(showEnd, Palette(data.picture.begin() + 6, data.picture.begin() + 6 + 768));
    std::vector<Palette> steps(beforeEachWrite.end() - 64, beforeEachWrite.end());
    steps.push_back(afterTheFade);
    for (int step = 0; step <= 64; ++step) {
        Palette expected = showEnd;
        for (uint8_t& v : expected) v = static_cast<uint8_t>(std::max(0, v - step));
        ASSERT_EQ(steps[step], expected) << "after " << step << " steps";
    }
}

// The exit effects that move the picture leave the palette alone: up to the text mode the DAC
// shows what the show left on it.
class ExitEffectPalette : public testing::TestWithParam<std::string> {};

TEST_P(ExitEffectPalette, DacKeepsTheShowsColours) {
    pc::Machine m;
    const TestBlocks data =
        makeBlocks("exitEffect = " + GetParam() + "\n", "{COLOUR_COPY 10 13 60}ABC{RESTART}");
    scroller::Intro intro(m, data.blocks());
    std::optional<Palette> beforeTextMode;
    const pc::FarPtr bios = m.vector(0x10);
    m.setVector(0x10, m.dos().installCode([&](pc::Regs& r) {
        if (r.ax == 0x0003) beforeTextMode = dacOf(m);
        m.callFar(bios, r);
    }));
    press(m, 1.0, kEsc);
    ASSERT_EQ(runProgram(m, intro, 15.0), 0);
    ASSERT_TRUE(beforeTextMode.has_value());
    EXPECT_EQ(*beforeTextMode, copiedPalette(data));
}

INSTANTIATE_TEST_SUITE_P(Effects, ExitEffectPalette, testing::Values("tiles", "slide", "none"));

TEST(Flow, KeysDuringTheExitEffectStayInTheBiosBuffer) {
    pc::Machine m;
    const TestBlocks data = makeBlocks("exitEffect = slide\n", "ABC{RESTART}");
    scroller::Intro intro(m, data.blocks());
    atSeconds(m, 2.0, [&] { m.keyboard().keyDown(kEsc); });  // repeats from 2.5 s
    atSeconds(m, 3.0, [&] { m.keyboard().keyUp(kEsc); });
    press(m, 4.0, {0x1E});
    EXPECT_EQ(runProgram(m, intro, 20.0), 0);
    EXPECT_GT(m.now(), 7 * pc::kNsPerSecond);  // the slide took about 402 frames
    const std::vector<uint16_t> keys = bufferedKeys(m);
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys.back(), kAKeystroke);
    for (size_t i = 0; i + 1 < keys.size(); ++i) EXPECT_EQ(keys[i], kEscKeystroke);
}

TEST(Flow, LeavesTheExitScreenAndTheCursorOnRow23) {
    pc::Machine m;
    scroller::Intro intro(m, builtIn());
    press(m, 1.0, kEsc);
    EXPECT_EQ(runProgram(m, intro, 5.0), 0);
    for (uint32_t i = 0; i < 4000; i += 2) {
        ASSERT_EQ(m.display().peekMemory(kTextLinear + i), 0x20) << i;
        ASSERT_EQ(m.display().peekMemory(kTextLinear + i + 1), 0x0F) << i;
    }
    EXPECT_EQ(bda8(m, pc::bda::kCursorPositions), 0);       // column
    EXPECT_EQ(bda8(m, pc::bda::kCursorPositions + 1), 23);  // row
    EXPECT_EQ(bda8(m, pc::bda::kVideoMode), 0x03);
}

TEST(Flow, ShortExitScreenLeavesTheRestAsTheModeSetMadeIt) {
    content::TextScreen screen;
    screen.fill('X', 0x1E);
    pc::Machine m;
    const TestBlocks data = makeBlocks("exitScreenLength = 161\n", "A{RESTART}", screen);
    scroller::Intro intro(m, data.blocks());
    press(m, 1.0, kEsc);
    EXPECT_EQ(runProgram(m, intro, 5.0), 0);
    for (uint32_t i = 0; i < 4000; ++i) {
        const uint8_t expected = i < 161 ? (i % 2 ? 0x1E : 'X') : (i % 2 ? 0x07 : 0x20);
        ASSERT_EQ(m.display().peekMemory(kTextLinear + i), expected) << i;
    }
}

}  // namespace
}  // namespace scroller_test
