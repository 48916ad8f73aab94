// The crunched text-screen decoder, as a table of byte sequences and the cells they write.

#include "starshow/crunched_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/machine.h"
#include "starshow/crunched_screen_memory.h"
#include "support.h"

namespace {

constexpr uint8_t kUntouched = 0xEE;

struct Cell {
    int index;  // cell number from the first cell, 80 a row
    uint8_t character;
    uint8_t attribute;
};

struct DecodeCase {
    std::string name;
    std::vector<uint8_t> bytes;
    std::optional<uint16_t> length;  // the whole sequence when not given
    std::vector<Cell> cells;         // every cell written, in any order
};

// Row advances down to the last row, then a run of 256 spaces and a character.
std::vector<uint8_t> runOffTheScreen() {
    std::vector<uint8_t> bytes(24, 24);
    for (const int b : {25, 255, int{'x'}}) bytes.push_back(static_cast<uint8_t>(b));
    return bytes;
}
std::vector<Cell> cellRange(int first, int count, uint8_t character, uint8_t attribute) {
    std::vector<Cell> cells;
    for (int i = 0; i < count; ++i) cells.push_back({first + i, character, attribute});
    return cells;
}
std::vector<Cell> operator+(std::vector<Cell> a, const std::vector<Cell>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<DecodeCase> kCases = {
    {"LengthZeroWritesNothing", {'A', 'B'}, 0, {}},
    {"CharactersBeforeAnyColourAreBlackOnBlack", {'H', 'i'}, {}, {{0, 'H', 0x00}, {1, 'i', 0x00}}},
    {"ForegroundCode", {14, 'A'}, {}, {{0, 'A', 0x0E}}},
    {"BackgroundCode", {16 + 5, 'A'}, {}, {{0, 'A', 0x50}}},
    {"ForegroundKeepsBackgroundAndBlink",
     {27, 17, 15, 'A', 2, 'B'},
     {},
     {{0, 'A', 0x9F}, {1, 'B', 0x92}}},
    {"BackgroundKeepsForegroundAndBlink",
     {27, 12, 23, 'A', 16, 'B'},
     {},
     {{0, 'A', 0xFC}, {1, 'B', 0x8C}}},
    {"TwoBlinkTogglesCancel", {7, 27, 'A', 27, 'B'}, {}, {{0, 'A', 0x87}, {1, 'B', 0x07}}},
    {"CodesTwentyEightToThirtyOneDoNothing",
     {'A', 28, 29, 30, 31, 'B'},
     {},
     {{0, 'A', 0}, {1, 'B', 0}}},
    {"LiteralCharacters32To255", {32, 127, 255}, {}, {{0, ' ', 0}, {1, 127, 0}, {2, 255, 0}}},
    {"NextRowStartsTheFollowingRow",
     {'A', 24, 'B', 24, 24, 'C'},
     {},
     {{0, 'A', 0}, {80, 'B', 0}, {240, 'C', 0}}},
    {"SpaceRunOfOne", {9, 25, 0, 'x'}, {}, {{0, ' ', 0x09}, {1, 'x', 0x09}}},
    {"SpaceRunOf256RunsOverRowEnds",
     {1, 25, 255, 'x'},
     {},
     cellRange(0, 256, ' ', 0x01) + std::vector<Cell>{{256, 'x', 0x01}}},
    {"CharacterRunOfAnyCharacter",
     {4, 26, 2, 0x03, 26, 0, 0x00, 26, 1, 24},
     {},
     cellRange(0, 3, 0x03, 0x04) +
         std::vector<Cell>{{3, 0x00, 0x04}, {4, 24, 0x04}, {5, 24, 0x04}}},
    // A row written past its end spills into the next; the next row advance still goes to
    // that row's start, where writing begins again.
    {"NextRowCountsFromTheRowStartNotTheWritePosition",
     {26, 81, '-', 24, 'B'},
     {},
     cellRange(0, 82, '-', 0) + std::vector<Cell>{{80, 'B', 0}}},
    {"NextRowAtTheEndWritesNothing", {'A', 24}, {}, {{0, 'A', 0}}},
    {"SpaceRunWhoseCountLiesBeyondTheLengthIsDropped", {'A', 25, 5}, 2, {{0, 'A', 0}}},
    {"CharacterRunWhoseCharacterLiesBeyondTheLengthIsDropped", {26, 3, 'x'}, 2, {}},
    {"CharacterRunWithinTheLength", {26, 3, 'x'}, 3, cellRange(0, 4, 'x', 0)},
    {"BytesBeyondTheLengthAreNotRead", {'A', 'B', 'C'}, 2, {{0, 'A', 0}, {1, 'B', 0}}},
    {"LengthBeyondTheDataStopsAtItsEnd", {'A'}, 50, {{0, 'A', 0}}},
    // 24 rows down, a run of 256 reaches past the 2000th cell: the rest is dropped.
    {"CellsPastTheScreenAreDropped", runOffTheScreen(), {}, cellRange(1920, 80, ' ', 0)},
};

class DecodeCrunchedScreen : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCrunchedScreen, WritesExactlyTheExpectedCells) {
    const DecodeCase& c = GetParam();
    std::vector<uint8_t> screen(4000, kUntouched);
    const uint16_t length = c.length.value_or(static_cast<uint16_t>(c.bytes.size()));
    starshow::decodeCrunchedScreen(
        c.bytes, length, [&screen](uint32_t offset, uint8_t value) { screen.at(offset) = value; });
    std::vector<uint8_t> expected(4000, kUntouched);
    for (const Cell& cell : c.cells) {
        expected[static_cast<size_t>(cell.index) * 2] = cell.character;
        expected[static_cast<size_t>(cell.index) * 2 + 1] = cell.attribute;
    }
    for (size_t i = 0; i < expected.size(); i += 2) {
        ASSERT_EQ(screen[i], expected[i]) << "character of cell " << i / 2;
        ASSERT_EQ(screen[i + 1], expected[i + 1]) << "attribute of cell " << i / 2;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, DecodeCrunchedScreen, testing::ValuesIn(kCases),
                         starshow_test::CaseName());

TEST(DecodeCrunchedScreenIntoMemory, WritesTextMemoryAndLeavesTheRestAlone) {
    pc::Machine m;
    starshow_test::setMode(m, 0x03);
    const std::vector<uint8_t> bytes = {30, 14, 16 + 1, 'O', 'K', 24, 24, 26, 2, '*'};
    starshow::decodeCrunchedScreen(m.memory(), pc::FarPtr{0xB800, 0}, bytes,
                                   static_cast<uint16_t>(bytes.size()));
    EXPECT_EQ(starshow_test::textAt(m, 0, 0, 3), "OK ");
    EXPECT_EQ(starshow_test::attrAt(m, 0, 1), 0x1E);
    EXPECT_EQ(starshow_test::attrAt(m, 0, 2), 0x07) << "as the mode set left it";
    EXPECT_EQ(starshow_test::textAt(m, 2, 0, 4), "*** ");
    EXPECT_EQ(starshow_test::attrAt(m, 2, 2), 0x1E);
}

}  // namespace
