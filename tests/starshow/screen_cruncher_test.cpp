// The crunched-screen encoder: exact output for small screens, and for a table of screens a
// stream of valid codes that decodes back to the screen cell for cell.

#include "starshow/screen_cruncher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "artgen/noise.h"
#include "content/input_error.h"
#include "support.h"

namespace {

using content::TextScreen;
using starshow_tool::crunchScreen;
using starshow_tool::crunchScreenChecked;
using starshow_tool::decodeOnFreshScreen;

std::vector<uint8_t> rowAdvances(int count) {
    return std::vector<uint8_t>(static_cast<size_t>(count), 24);
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ExactCase {
    std::string name;
    std::vector<std::array<int, 4>> cells;  // row, column, character, attribute (from 0)
    std::vector<uint8_t> expected;
};

const std::vector<ExactCase> kExactCases = {
    {"BlankScreenIsJustTheRowAdvances", {}, rowAdvances(25)},
    {"ColoursFromBlackOnBlack",
     {{0, 0, 'A', 0x1E}, {0, 1, 'B', 0x1E}},
     std::vector<uint8_t>{14, 17, 'A', 'B'} + rowAdvances(25)},
    {"AttributeZeroNeedsNoCode",
     {{1, 0, 'x', 0x00}},
     rowAdvances(1) + std::vector<uint8_t>{'x'} + rowAdvances(24)},
    {"BlinkIsToggled",
     {{0, 0, 'a', 0x87}, {0, 1, 'b', 0x07}},
     std::vector<uint8_t>{7, 27, 'a', 27, 'b'} + rowAdvances(25)},
    {"ShortRunsStayLiteral",
     {{0, 0, ' ', 0x10}, {0, 1, ' ', 0x10}, {0, 2, 'z', 0x10}},
     std::vector<uint8_t>{16 + 1, ' ', ' ', 'z'} + rowAdvances(25)},
    {"ControlCharactersGoThroughRuns",
     {{0, 0, 0x03, 0x04}, {0, 1, 0x1A, 0x04}},
     std::vector<uint8_t>{4, 26, 0, 0x03, 26, 0, 0x1A} + rowAdvances(25)},
    // Trailing cells that equal what the mode set leaves (space on 07h) are not written; the
    // same cells before something else on the row are.
    {"TrailingModeSetBlanksAreLeftOut",
     {{0, 3, '!', 0x07}},
     std::vector<uint8_t>{7, 25, 2, '!'} + rowAdvances(25)},
};

class CrunchExact : public testing::TestWithParam<ExactCase> {};

TEST_P(CrunchExact, WritesTheseBytes) {
    TextScreen screen;
    for (const auto& cell : GetParam().cells) {
        screen.put(cell[0], cell[1], static_cast<uint8_t>(cell[2]), static_cast<uint8_t>(cell[3]));
    }
    EXPECT_EQ(crunchScreen(screen), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Screens, CrunchExact, testing::ValuesIn(kExactCases),
                         starshow_test::CaseName());

// Walks a crunched stream the way the format defines it and checks that it holds only codes the
// decoder reads, runs of at most 256 cells, 25 row advances and nothing after the last.
void expectValidStream(const std::vector<uint8_t>& bytes) {
    int rowAdvances = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = bytes[i];
        ASSERT_EQ(rowAdvances < 25, true) << "byte " << i << " after the 25th row advance";
        ASSERT_FALSE(b >= 28 && b <= 31) << "code " << int{b} << " at " << i;
        if (b == 24) ++rowAdvances;
        if (b == 25) ++i;
        if (b == 26) i += 2;
        ASSERT_LT(i, bytes.size()) << "a run's operands are cut off";
    }
    EXPECT_EQ(rowAdvances, 25);
    EXPECT_EQ(bytes.back(), 24);
}

TextScreen noiseScreen(uint32_t seed) {
    TextScreen screen;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            screen.put(row, column, static_cast<uint8_t>(artgen::hash(row, column, seed)),
                       static_cast<uint8_t>(artgen::hash(row, column, seed + 1)));
        }
    }
    return screen;
}

TextScreen filledScreen(uint8_t character, uint8_t attribute) {
    TextScreen screen;
    screen.fill(character, attribute);
    return screen;
}

// Rows of long runs in changing colours, some ending on mode-set blanks.
TextScreen runsScreen() {
    TextScreen screen;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            const bool blankTail = row % 3 == 0 && column > 60;
            screen.put(row, column, blankTail ? ' ' : static_cast<uint8_t>("= *\xdb"[row % 4]),
                       blankTail ? 0x07 : static_cast<uint8_t>((row * 17 + column / 20) & 0xFF));
        }
    }
    return screen;
}

struct RoundTripCase {
    std::string name;
    TextScreen screen;
};

class CrunchRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(CrunchRoundTrip, DecodesBackToTheScreen) {
    const std::vector<uint8_t> bytes = crunchScreen(GetParam().screen);
    expectValidStream(bytes);
    EXPECT_EQ(decodeOnFreshScreen(bytes).bytes, GetParam().screen.bytes);
    EXPECT_NO_THROW(crunchScreenChecked(GetParam().screen, "screen.ans"));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CrunchRoundTrip,
    testing::Values(RoundTripCase{"EveryCharacterAndAttribute", noiseScreen(7)},
                    RoundTripCase{"FullRowsOfOneCellRunOverRowEnds", filledScreen(0xB1, 0x9C)},
                    RoundTripCase{"AllSpacesOnBlack", filledScreen(' ', 0x00)},
                    RoundTripCase{"AllControlCharacters", filledScreen(0x1B, 0x4F)},
                    RoundTripCase{"RunsAndBlankTails", runsScreen()}),
    starshow_test::CaseName());

// Decoding goes onto a screen as the mode set leaves it, so a run of mode-set blanks at the end
// of a row must not be confused with blanks in another colour.
TEST(CrunchScreen, BlanksInOtherColoursAreWritten) {
    TextScreen screen;
    screen.put(5, 79, ' ', 0x70);
    const TextScreen decoded = decodeOnFreshScreen(crunchScreen(screen));
    EXPECT_EQ(decoded.attribute(5, 79), 0x70);
    EXPECT_EQ(decoded.bytes, screen.bytes);
}

}  // namespace
