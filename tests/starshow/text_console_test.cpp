// The console: writes at the cursor with the current attribute, and the break key, which the
// key read and the text writes act on.

#include "starshow/text_console.h"

#include <gtest/gtest.h>

#include "support.h"

namespace {

using starshow::TextConsole;
using starshow_test::attrAt;
using starshow_test::Cursor;
using starshow_test::cursorOf;
using starshow_test::exitCodeOf;
using starshow_test::ms;
using starshow_test::textAt;

class ConsoleTest : public testing::Test {
  protected:
    void SetUp() override {
        starshow_test::setMode(m_, 0x03);
        console_.recordNormalAttribute();
        // Saved after the mode set and before any armBreakKey, so the exit tests can check that
        // the program leaves exactly this vector in place.
        originalBreakVector_ = m_.vector(0x1B);
    }

    void pressCtrlBreak() {
        // Ctrl is held around the break key at the current virtual time; the 5 ms that follow let
        // the key events and the break handler run before the test goes on.
        starshow_test::ctrlBreakAt(m_, m_.now());
        m_.elapse(ms(5));
    }

    pc::Machine m_;
    pc::test::TimeLimit limit_{m_, 10};  // a key read that never returns fails the test
    TextConsole console_{m_};
    pc::FarPtr originalBreakVector_;
};

TEST_F(ConsoleTest, WritesWithTheCurrentAttributeAndMovesTheCursorOn) {
    console_.setForeground(14);
    // Column first, then row, both from 1. Column 79 of row 3 is column 78 of row 2 in the 0-based
    // checks, so "c" wraps to the next row, and "\r\n" moves "d" one row further.
    console_.placeCursor(79, 3);
    console_.write("abc\r\nd");
    EXPECT_EQ(textAt(m_, 2, 78, 2), "ab");
    EXPECT_EQ(textAt(m_, 3, 0, 1), "c") << "wrapped after column 80";
    EXPECT_EQ(textAt(m_, 4, 0, 1), "d");
    // 0x0E is foreground 14 on the black background recorded after mode 03h.
    EXPECT_EQ(attrAt(m_, 4, 0), 0x0E);
    EXPECT_EQ(cursorOf(m_), (Cursor{4, 1}));
}

TEST_F(ConsoleTest, ALineBreakOnTheLastRowScrollsTheScreenUp) {
    // Row 25 is the last row, so the line break scrolls the screen up instead of moving down. The
    // written text ends on row 23 (from 0), and the cursor stays on row 24.
    console_.placeCursor(1, 25);
    console_.write("bottom\r\n");
    EXPECT_EQ(textAt(m_, 23, 0, 6), "bottom");
    EXPECT_EQ(textAt(m_, 24, 0, 6), "      ");
    EXPECT_EQ(cursorOf(m_), (Cursor{24, 0}));
}

TEST_F(ConsoleTest, ABreakEndsTheProgramAtTheNextTextWrite) {
    console_.armBreakKey();
    EXPECT_NE(m_.vector(0x1B), originalBreakVector_);
    pressCtrlBreak();
    EXPECT_TRUE(console_.breakPending());
    console_.placeCursor(5, 10);
    console_.setForeground(12);
    // The pending break lets the write finish. Then "^C" follows in the same colour, a line break,
    // and exit code 255, with the keyboard buffer flushed and vector 1Bh restored.
    EXPECT_EQ(exitCodeOf([&] { console_.write("Go"); }), 255);
    EXPECT_EQ(textAt(m_, 9, 4, 4), "Go^C");
    EXPECT_EQ(attrAt(m_, 9, 7), 0x0C);
    EXPECT_EQ(cursorOf(m_), (Cursor{10, 0})) << "after the line break";
    EXPECT_TRUE(starshow_test::keyboardBufferEmpty(m_));
    EXPECT_EQ(m_.vector(0x1B), originalBreakVector_);
}

TEST_F(ConsoleTest, ABreakEndsTheProgramAtTheKeyRead) {
    console_.armBreakKey();
    pressCtrlBreak();
    EXPECT_TRUE(console_.keyPressed()) << "the break leaves a key of two zero codes";
    EXPECT_EQ(exitCodeOf([&] { console_.readKey(); }), 255);
    // Nothing placed the cursor, so "^C" lands at the top left and the line break leaves the
    // cursor at row 1 column 0.
    EXPECT_EQ(textAt(m_, 0, 0, 2), "^C");
    EXPECT_EQ(cursorOf(m_), (Cursor{1, 0}));
    EXPECT_EQ(m_.vector(0x1B), originalBreakVector_);
}

TEST_F(ConsoleTest, WithoutABreakTheKeyReadReturnsTheKey) {
    console_.armBreakKey();
    starshow_test::tapAt(m_, m_.now(), starshow_test::kSpace);
    m_.elapse(ms(5));
    // 0x3920 is scan code 39h in the high byte and the ASCII space in the low byte; reading it
    // removes the key, which the next check relies on.
    EXPECT_EQ(console_.readKey(), 0x3920);
    EXPECT_FALSE(console_.keyPressed());
}

TEST_F(ConsoleTest, ExitPutsTheBreakVectorBack) {
    console_.armBreakKey();
    EXPECT_EQ(exitCodeOf([&] { console_.exitProgram(0); }), 0);
    EXPECT_EQ(m_.vector(0x1B), originalBreakVector_);
}

}  // namespace
