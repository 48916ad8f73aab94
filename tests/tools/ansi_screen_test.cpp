/*
 * Tests the ANSI screen reader and writer. parseAnsiScreen turns bytes into a TextScreen by acting
 * on colour codes, cursor moves, clears and control characters. It rejects anything it cannot
 * place with a one-line InputError that names the byte offset, and the line where one is checked.
 * formatAnsiScreen output must read back cell for cell, even when the text holds the SAUCE id near
 * the end. It also leaves out cells that the cleared screen already has.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/input_error.h"
#include "content/text_screen.h"
#include "test_files.h"

namespace {

using content::parseAnsiScreen;
using tools_test::bytesOf;

// A cell to look at after drawing, rows and columns counted from 1.
struct Cell {
    int row;
    int column;
    char character;
    // Expected attribute byte: bit 7 blink, bits 4 to 6 background, bits 0 to 3 foreground.
    uint8_t attribute;
};

struct DrawCase {
    const char* name;
    std::string input;
    // Only the listed cells are checked; every other cell is left unchecked.
    std::vector<Cell> expected;
};

// Shown in test names and failure messages instead of the raw bytes.
void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

std::string repeated(char c, int count) {
    return std::string(static_cast<size_t>(count), c);
}

// Appends the test files' SAUCE record after the text, so the reader must stop before it and leave
// the cells after the text blank.
std::string withSauce(const std::string& text) {
    const auto record = tools_test::sauceRecord();
    return text + std::string(record.begin(), record.end());
}

// ANSI colours map onto the PC order: 31 red becomes 4 and 44 blue becomes 1, so "31;44" gives
// 0x14, and bold adds 8 to the foreground. Worked move: from row 5 column 10, up 2 gives row 3,
// right 3 gives column 13, down 1 gives row 4, left 4 gives column 9. Reverse with 34 swaps blue 1
// into the background, giving 0x10.
const std::vector<DrawCase> kDrawCases = {
    {"PlainTextStartsTopLeft", "AB", {{1, 1, 'A', 0x07}, {1, 2, 'B', 0x07}, {1, 3, ' ', 0x07}}},
    {"ForegroundAndBackground", "\x1b[31;44mX", {{1, 1, 'X', 0x14}}},
    {"BoldMakesForegroundBright", "\x1b[1;32mX", {{1, 1, 'X', 0x0a}}},
    {"BlinkSetsBit7", "\x1b[5;33;41mX", {{1, 1, 'X', 0xc6}}},
    {"ResetReturnsToGreyOnBlack", "\x1b[1;31mA\x1b[0mB", {{1, 1, 'A', 0x0c}, {1, 2, 'B', 0x07}}},
    {"EmptyParameterResets", "\x1b[1;31m\x1b[mX", {{1, 1, 'X', 0x07}}},
    {"ReverseSwapsColours", "\x1b[7;34mX", {{1, 1, 'X', 0x10}}},
    {"AttributesAccumulate", "\x1b[36m\x1b[1m\x1b[45mX", {{1, 1, 'X', 0x5b}}},
    {"CursorPosition", "\x1b[3;17HX", {{3, 17, 'X', 0x07}}},
    {"CursorPositionDefaultsToColumn1", "\x1b[5fX", {{5, 1, 'X', 0x07}}},
    {"LastCellIsOnScreen", "\x1b[25;80HX", {{25, 80, 'X', 0x07}}},
    {"RelativeMoves", "\x1b[5;10H\x1b[2A\x1b[3C\x1b[B\x1b[4DX", {{4, 9, 'X', 0x07}}},
    {"MovesStopAtTheEdges",
     "\x1b[9A\x1b[99CX\x1b[99B\x1b[99DY",
     {{1, 80, 'X', 0x07}, {25, 1, 'Y', 0x07}}},
    {"SaveAndRestoreCursor",
     "\x1b[2;5H\x1b[s\x1b[10;10HA\x1b[uB",
     {{10, 10, 'A', 0x07}, {2, 5, 'B', 0x07}}},
    {"CarriageReturnLineFeed", "AB\r\nC", {{2, 1, 'C', 0x07}}},
    {"LineFeedKeepsColumn", "AB\nC", {{2, 3, 'C', 0x07}}},
    {"TabToNextMultipleOf8", "A\tB", {{1, 9, 'B', 0x07}}},
    {"BackspaceStepsBack", "AB\bC", {{1, 2, 'C', 0x07}}},
    {"WrapAfterColumn80", repeated('x', 80) + "Y", {{1, 80, 'x', 0x07}, {2, 1, 'Y', 0x07}}},
    {"FullLastRowIsAllowed", "\x1b[25;1H" + repeated('z', 80), {{25, 80, 'z', 0x07}}},
    {"ClearScreenUsesCurrentColoursAndHomes",
     "\x1b[5;5HZ\x1b[44m\x1b[2JA",
     {{1, 1, 'A', 0x17}, {5, 5, ' ', 0x17}, {25, 80, ' ', 0x17}}},
    {"EraseToEndOfLine",
     "ABCD\x1b[1;2H\x1b[41m\x1b[K",
     {{1, 1, 'A', 0x07}, {1, 2, ' ', 0x47}, {1, 80, ' ', 0x47}, {2, 1, ' ', 0x07}}},
    {"CtrlZEndsTheData",
     "A\x1a"
     "B",
     {{1, 1, 'A', 0x07}, {1, 2, ' ', 0x07}}},
    {"SauceRecordIsIgnored", withSauce("A"), {{1, 1, 'A', 0x07}, {1, 2, ' ', 0x07}}},
    {"Cp437BytesAreCharacters", "\xc9\xcd\xbb", {{1, 1, '\xc9', 0x07}, {1, 3, '\xbb', 0x07}}},
};

class AnsiDrawTest : public testing::TestWithParam<DrawCase> {};

TEST_P(AnsiDrawTest, DrawsCells) {
    const content::TextScreen screen = parseAnsiScreen(bytesOf(GetParam().input));
    for (const Cell& cell : GetParam().expected) {
        // The trace names the cell in the 1-based terms of the table; the accessors below take
        // 0-based indexes, hence the minus ones.
        SCOPED_TRACE("row " + std::to_string(cell.row) + ", column " + std::to_string(cell.column));
        EXPECT_EQ(screen.character(cell.row - 1, cell.column - 1),
                  static_cast<uint8_t>(cell.character));
        EXPECT_EQ(screen.attribute(cell.row - 1, cell.column - 1), cell.attribute);
    }
}

INSTANTIATE_TEST_SUITE_P(Ansi, AnsiDrawTest, testing::ValuesIn(kDrawCases), tools_test::CaseName{});

struct ErrorCase {
    const char* name;
    std::string input;
    std::vector<std::string> messageParts;
};

// Shown in test names and failure messages instead of the raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<ErrorCase> kErrorCases = {
    {"WritePastRow25", repeated('\n', 25) + "X", {"line 26, byte offset 25", "row 26", "25 rows"}},
    {"WrapPastRow25", "\x1b[25;1H" + repeated('x', 80) + "Y", {"byte offset 87", "'Y'", "row 26"}},
    {"EraseLinePastRow25", "\x1b[25;1H\r\n\x1b[K", {"byte offset 9", "row 26"}},
    {"PositionPastRow25", "\r\n\x1b[26;1H", {"line 2, byte offset 2", "row 26"}},
    {"UnknownGraphicsParameter", "\x1b[38;5;1m", {"byte offset 0", "graphics parameter 38"}},
    {"EscapeWithoutBracket", "AB\x1bX", {"byte offset 2", "'['"}},
    {"UnfinishedSequence", "\x1b[12", {"byte offset 0", "not finished"}},
    {"UnknownSequence", "\x1b[6n", {"'n'"}},
    {"PartialClear", "\x1b[1J", {"ESC[2J"}},
};

class AnsiErrorTest : public testing::TestWithParam<ErrorCase> {};

// The test passes only when InputError is thrown. Its message must be one line and contain every
// listed part as a substring.
TEST_P(AnsiErrorTest, NamesThePlace) {
    try {
        parseAnsiScreen(bytesOf(GetParam().input));
        FAIL() << "accepted";
    } catch (const content::InputError& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        for (const std::string& part : GetParam().messageParts) {
            EXPECT_NE(message.find(part), std::string::npos) << message << " lacks " << part;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ansi, AnsiErrorTest, testing::ValuesIn(kErrorCases),
                         tools_test::CaseName{});

// Row 0 takes characters B0h to B2h in turn. The second argument of formatAnsiScreen is the row
// the cursor is left on, which shows in the expected ending: reset, move to row 25, then 1Ah.
TEST(AnsiFormat, ReadsBackAsTheSameScreen) {
    content::TextScreen screen;
    for (int column = 0; column < content::kScreenColumns; ++column) {
        screen.put(0, column, static_cast<uint8_t>(0xb0 + column % 3),
                   static_cast<uint8_t>(column * 7 % 256));  // every attribute bit in turn
    }
    screen.put(5, 10, 'x', 0x1e);
    screen.put(23, 79, 0xdb, 0x8c);
    const std::string ansi = content::formatAnsiScreen(screen, 25);
    const content::TextScreen read = parseAnsiScreen(bytesOf(ansi));
    EXPECT_EQ(read.bytes, screen.bytes);
    EXPECT_TRUE(ansi.ends_with("\x1b[0m\x1b[25;1H\x1a"));
}

// A SAUCE record is found by its id 128 bytes from the end: text that puts the id anywhere
// near there must not be taken for one.
TEST(AnsiFormat, TextHoldingTheSauceIdReadsBackAsItIs) {
    // The 7-byte id is slid across every starting column of row 23 (from 0), with rows 22 to 24
    // filled. Each placement puts it at a different distance from the end of the output.
    for (int column = 0; column + 7 <= content::kScreenColumns; ++column) {
        content::TextScreen screen;
        for (int row = 22; row < content::kScreenRows; ++row) {
            for (int c = 0; c < content::kScreenColumns; ++c) screen.put(row, c, 'x', 0x07);
        }
        for (int i = 0; i < 7; ++i) {
            screen.put(23, column + i, static_cast<uint8_t>("SAUCE00"[i]), 0x07);
        }
        const std::string ansi = content::formatAnsiScreen(screen, 1);
        EXPECT_EQ(parseAnsiScreen(bytesOf(ansi)).bytes, screen.bytes) << "column " << column;
    }
}

TEST(AnsiFormat, LeavesOutCellsAsTheClearedScreenHasThem) {
    content::TextScreen screen;
    screen.put(2, 3, 'A', 0x07);
    // usedColumns counts up to and including the last cell that differs from the cleared screen:
    // 'A' in column 3 gives 4, and an untouched row gives 0.
    EXPECT_EQ(screen.usedColumns(2), 4);
    EXPECT_EQ(screen.usedColumns(0), 0);
    // The expected output is reset, clear, move to row 3 column 1, and grey on black. The three
    // blank cells before 'A' are still written, while the cells after it are left out. It ends
    // with reset, a move to row 4 (the second argument), and 1Ah.
    EXPECT_EQ(content::formatAnsiScreen(screen, 4),
              "\x1b[0m\x1b[2J\x1b[3;1H\x1b[0;37;40m   A\x1b[0m\x1b[4;1H\x1a");
}

}  // namespace
