// The block converter: the built-in configuration block field by field, the scroll-text
// notation, every limit a source can break, and the tool as the build runs it.

#include <map>

#include "../tools/test_files.h"
#include "content/file_bytes.h"
#include "content/indexed_image.h"
#include "content/input_error.h"
#include "scroller_fixture.h"

namespace scroller_test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes word(uint16_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
}
Bytes filled(size_t count, uint8_t value) {
    return Bytes(count, value);
}
Bytes words(size_t count, const std::function<uint16_t(size_t)>& value) {
    Bytes out;
    for (size_t i = 0; i < count; ++i) {
        const Bytes w = word(value(i));
        out.insert(out.end(), w.begin(), w.end());
    }
    return out;
}

struct Field {
    const char* name;
    uint32_t offset;
    Bytes stored;
};

// The stored values of every field, as the block's description lists them.
std::vector<Field> builtInFields() {
    Bytes exitMessage;
    for (int i = 0; i < 23; ++i) exitMessage.insert(exitMessage.end(), {0x0A, 0x0D});
    exitMessage.insert(exitMessage.end(), {'$', '$', '$', '$'});
    Bytes exitScreen;
    for (int i = 0; i < 2000; ++i) exitScreen.insert(exitScreen.end(), {0x20, 0x0F});
    return {
        {"notRead0000", 0x0000, filled(15, 0)},
        {"textIndex", 0x002F, word(0xFFFF)},
        {"notRead0031", 0x0031, word(0xFFFF)},
        {"sinceGlyph", 0x0033, {0}},
        {"fadePalette", 0x0034, filled(768, 0)},
        {"fadeTarget", 0x0334, filled(768, 0)},
        {"fadeOutSteps", 0x0634, {64}},
        {"fadeInSteps", 0x0635, {64}},
        {"notRead0636", 0x0636, {3}},
        {"cyclePalette", 0x0637, filled(768, 0)},
        {"tileIndex", 0x0937, word(0)},
        {"tileMode", 0x0939, {0}},
        {"scrollBuffer", 0x093A, filled(32000, 0)},
        {"notRead863A", 0x863A, word(0xFFFE)},
        {"rangeCountdown", 0x863C, filled(40, 0)},
        {"colourCopyScratch", 0x8664, filled(10, 0)},
        {"splitLine", 0x866E, word(400)},
        {"notRead8670", 0x8670, filled(312, 0x0C)},
        {"cutMarker", 0x87A8, {'C', 'U', 'T'}},
        {"exitMessage", 0x87AB, exitMessage},
        {"entryTileOrder", 0x87DD, filled(160, 0)},
        {"exitTileOrder", 0x887D, filled(160, 0)},
        {"preEffect", 0x891D, {1}},
        {"entryEffect", 0x891E, {1}},
        {"exitEffect", 0x891F, {1}},
        {"entrySlideStep", 0x8920, word(1)},
        {"exitSlideStep", 0x8922, word(1)},
        {"lastRange", 0x8924, word(0xFFFF)},
        {"rangeFirstStartEndLengthDelay", 0x8926, filled(200, 0)},
        {"glyphHeight", 0x89EE, word(24)},
        {"glyphWidth", 0x89F0, word(25)},
        {"notRead8BF2", 0x8BF2, word(0)},
        {"scrollSpeed", 0x8BF4, word(3)},
        {"scrollTextUnused", 0x8BF6 + 208, filled(4000 - 208, 0)},
        {"exitScreenLength", 0x9B96, word(4000)},
        {"exitScreen", 0x9B98, exitScreen},
        {"rowOffsets", 0xAB38, words(50, [](size_t r) { return r == 0 ? 0 : 320; })},
        {"visibleWidth", 0xAB9C, word(286)},
        {"columnOffsets", 0xAB9E, words(286, [](size_t c) { return 0xC1D0 + c; })},
        {"rest", 0xAB9E + 2 * 286, filled(0xEA20 - (0xAB9E + 2 * 286), 0)},
    };
}

class BuiltInConfig : public testing::TestWithParam<Field> {};

TEST_P(BuiltInConfig, FieldHoldsItsStoredValue) {
    const Field& f = GetParam();
    const auto& block = scroller::blocks::introConfig;
    ASSERT_EQ(block.size(), 0xEA20u);
    ASSERT_LE(f.offset + f.stored.size(), block.size());
    EXPECT_EQ(Bytes(block.begin() + f.offset, block.begin() + f.offset + f.stored.size()),
              f.stored);
}

INSTANTIATE_TEST_SUITE_P(Fields, BuiltInConfig, testing::ValuesIn(builtInFields()), CaseName());

TEST(BuiltInConfigText, IdentificationIsText) {
    const auto& block = scroller::blocks::introConfig;
    EXPECT_NE(block[0x0F], 0);
    for (int i = 0x0F; i < 0x2F; ++i)
        EXPECT_TRUE(block[i] == 0 || (block[i] >= 0x20 && block[i] < 0x7F));
}

TEST(BuiltInConfigText, GlyphOffsetsFollowTheCellGrid) {
    const auto& block = scroller::blocks::introConfig;
    const auto cell = [](int i, int j) {
        return static_cast<uint16_t>((1 + 24 * j) * 320 + 1 + 24 * i);
    };
    std::map<int, uint16_t> expected;
    for (int i = 0; i < 13; ++i) {
        expected['A' + i] = expected['a' + i] = cell(i, 0);
        expected['N' + i] = expected['n' + i] = cell(i, 1);
    }
    for (int i = 0; i < 10; ++i) expected['0' + i] = cell(i, 2);
    expected['!'] = cell(10, 2);
    expected['?'] = cell(11, 2);
    const char* row3 = "*(),. ";
    for (int i = 0; i < 6; ++i) expected[static_cast<uint8_t>(row3[i])] = cell(i, 3);
    for (int b = 0; b < 256; ++b) {
        const uint16_t stored =
            static_cast<uint16_t>(block[0x89F2 + 2 * b] | block[0x89F3 + 2 * b] << 8);
        EXPECT_EQ(stored, expected.contains(b) ? expected[b] : 0) << "byte " << b;
    }
}

TEST(BuiltInConfigText, ScrollTextIs207GlyphBytesAndOneRestart) {
    const auto& block = scroller::blocks::introConfig;
    constexpr std::array<uint8_t, 7> kCodes = {0xE7, 0xF2, 0xF3, 0xFA, 0xFB, 0xFC, 0xFD};
    for (int i = 0; i < 207; ++i) {
        const uint8_t b = block[0x8BF6 + i];
        EXPECT_EQ(std::find(kCodes.begin(), kCodes.end(), b), kCodes.end()) << i;
        EXPECT_TRUE(cellOf(b).has_value()) << "byte " << i << " has no glyph of its own";
    }
    EXPECT_EQ(block[0x8BF6 + 207], 0xE7);
}

TEST(CommittedArt, FontSheetKeepsItsGridAndColours) {
    const content::IndexedImage sheet =
        content::readIndexedPng(std::filesystem::path(SCROLLER_TEST_ART_DIR) / "font.png");
    ASSERT_EQ(sheet.width, 320);
    ASSERT_EQ(sheet.height, 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const uint8_t p = sheet.at(x, y);
            const bool blankRow = y % 24 == 0 || y >= 96;
            ASSERT_TRUE(p == 0 || (!blankRow && p % 2 == 0 && p >= 2 && p <= 14)) << x << "," << y;
        }
    }
    // Every glyph but the space has ink; the space has none.
    for (const char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!?*(),. ")) {
        const int offset = sheetOffsetOf(static_cast<uint8_t>(c));
        int ink = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) ink += sheet.pixels[offset + y * 320 + x] != 0;
        }
        EXPECT_EQ(ink > 0, c != ' ') << c;
    }
}

TEST(CommittedArt, PictureHoldsTheBandColourExactlyUnderTheBand) {
    const content::IndexedImage picture =
        content::readIndexedPng(std::filesystem::path(SCROLLER_TEST_ART_DIR) / "picture.png");
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool band = x >= 16 && x <= 301 && y >= 155 && y <= 178;
            ASSERT_EQ(picture.at(x, y) == 104, band) << x << "," << y;
        }
    }
}

// ---- The scroll-text notation ------------------------------------------------------------

struct NotationCase {
    const char* name;
    std::string source;
    Bytes bytes;
};

class Notation : public testing::TestWithParam<NotationCase> {};

TEST_P(Notation, BecomesTheseBytes) {
    EXPECT_EQ(scroller_tool::parseScrollText(GetParam().source, "t.txt").bytes, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, Notation,
    testing::Values(NotationCase{"Characters", "Hi, 42!", {'H', 'i', ',', ' ', '4', '2', '!'}},
                    NotationCase{
                        "LineBreaksAndComments", "AB\r\n# a comment\n C\n", {'A', 'B', ' ', 'C'}},
                    NotationCase{"SimpleCodes",
                                 "{SPEED_UP}{SLOW_DOWN}{CYCLE_END}{CYCLE_FREEZE}{RESTART}",
                                 {0xF2, 0xF3, 0xFB, 0xFC, 0xE7}},
                    NotationCase{"CodesWithParameters",
                                 "{CYCLE_START 32 48 2}{COLOUR_COPY 1 5 0xC8}",
                                 {0xFA, 32, 48, 2, 0xFD, 1, 5, 200}},
                    NotationCase{"RawBytes", "{0x00}{0x7B}{0xE7}", {0x00, 0x7B, 0xE7}}),
    CaseName());

// ---- Limits ------------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    std::string settings;
    std::string text;
    std::string message;  // the whole line
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, NamesTheFileThePlaceAndTheLimit) {
    const RefusalCase& c = GetParam();
    try {
        makeBlocks(c.settings, c.text.empty() ? "A{RESTART}" : c.text);
        ADD_FAILURE() << "accepted";
    } catch (const content::InputError& error) {
        EXPECT_EQ(std::string(error.what()), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, Refusal,
    testing::Values(
        RefusalCase{"GlyphHeight", "glyphHeight = 51\n", "",
                    "test-settings.txt:1: glyphHeight: 51 rows; the row offset table holds 50"},
        RefusalCase{"ScrollBuffer", "glyphHeight = 50\nband = rect 0 0 620\n", "",
                    "test-settings.txt:2: band: (glyphWidth 25 + band width 620) x glyphHeight "
                    "50 = 32250 bytes; the scroll buffer holds 32000"},
        RefusalCase{"GlyphOutsideSheet", "glyphWidth = 32\n", "",
                    "test-settings.txt:1: glyphWidth: a glyph of 32x24 pixels at x 289, y 1 "
                    "(the glyph of character 4Dh ('M')) reaches past the edge of the 320x200 "
                    "font sheet"},
        RefusalCase{"BandOffScreen", "band = rect 16 180 286\n", "",
                    "test-settings.txt:1: band: band row 20, column 0 lands at screen offset "
                    "64016, past the 64000 bytes of the screen"},
        RefusalCase{"Speed", "scrollSpeed = 256\n", "",
                    "test-settings.txt:1: scrollSpeed: 256 pixels a frame; the speed must stay "
                    "at most 255 (255, and below the scroll buffer's 7464 bytes)"},
        RefusalCase{"EntrySlideStep", "\nentrySlideStep = 3\n", "",
                    "test-settings.txt:2: entrySlideStep: 3 scan lines; the step must be at "
                    "least 1 and divide 400"},
        RefusalCase{
            "ExitSlideStep", "exitSlideStep = 111\n", "",
            "test-settings.txt:1: exitSlideStep: 111 scan lines; the step must be 1 to 110"},
        RefusalCase{
            "ExitScreenLength", "exitScreenLength = 4001\n", "",
            "test-settings.txt:1: exitScreenLength: 4001 bytes; the exit screen holds 4000"},
        RefusalCase{"ExitMessageDollar", "exitMessage = \"bye\"\n", "",
                    "test-settings.txt:1: exitMessage: holds no '$'; DOS writes the message up "
                    "to one"},
        RefusalCase{"ExitMessageLength", "exitMessage = 51*\"$\"\n", "",
                    "test-settings.txt:1: exitMessage: 51 bytes; the exit message holds 50"},
        RefusalCase{"StringRepeatsTooLong", "exitMessage = \"$\" 4096*\"ab\"\n", "",
                    "test-settings.txt:1: exitMessage: the string takes more than 4096 bytes; "
                    "no setting holds that many"},
        RefusalCase{"NoRestart", "", "HELLO",
                    "test-text.txt: end of text: the text ends without {RESTART}; the player "
                    "would read on past its last byte"},
        RefusalCase{"NoGlyph", "", "{SPEED_UP}{SLOW_DOWN}{RESTART}A",
                    "test-text.txt:1:22: {RESTART} before any glyph byte"},
        RefusalCase{"CloseWithNoneOpen", "", "A{CYCLE_END}{RESTART}",
                    "test-text.txt:1:2: {CYCLE_END} while no cycle range is open"},
        RefusalCase{"TwentyOneRanges", "",
                    std::string("A") +
                        [] {
                            std::string s;
                            for (int i = 0; i < 21; ++i) s += "{CYCLE_START 1 2 0}";
                            return s;
                        }() +
                        "{RESTART}",
                    "test-text.txt:1:382: {CYCLE_START} opens a 21st cycle range; at most 20 fit"},
        RefusalCase{"RangesPileUp", "", "A{CYCLE_START 1 9 0}B{RESTART}",
                    "test-text.txt:1:22: 1 cycle range(s) still open at {RESTART}; every pass "
                    "would open more, past the 20 that fit"},
        RefusalCase{"SpeedDrifts", "", "A{SPEED_UP}B{RESTART}",
                    "test-text.txt:1:13: the speed is 4 at {RESTART} but 3 at the start; every "
                    "pass would move it further, out of 0 to 255"},
        RefusalCase{"SpeedBelowZero", "scrollSpeed = 1\n", "{SLOW_DOWN}{SLOW_DOWN}A{RESTART}",
                    "test-text.txt:1:12: {SLOW_DOWN} takes the speed below 0"},
        RefusalCase{"SpeedAbove255", "scrollSpeed = 255\n", "{SPEED_UP}A{SLOW_DOWN}{RESTART}",
                    "test-text.txt:1:1: {SPEED_UP} takes the speed to 256; it must stay at most "
                    "255 (255, and below the scroll buffer's 7464 bytes)"},
        RefusalCase{"CycleEndNotAboveFirst", "", "A{CYCLE_START 9 9 0}{CYCLE_END}{RESTART}",
                    "test-text.txt:1:2: {CYCLE_START 9 9 ...}: the end must be above the first "
                    "colour"},
        RefusalCase{"CopyPastColour255", "", "A{COLOUR_COPY 0 10 250}{RESTART}",
                    "test-text.txt:1:2: {COLOUR_COPY 0 10 250}: 10 colours from 250 run past "
                    "colour 255"},
        RefusalCase{"CodeWithoutParameters", "", "A{0xFA}{0x01}",
                    "test-text.txt:1:2: {CYCLE_START} needs three parameter bytes after it"},
        RefusalCase{"TextTooLong", "", std::string(4000, 'A') + "{RESTART}",
                    "test-text.txt:1:4001: the scroll text is 4001 bytes; it holds at most 4000"},
        RefusalCase{"UnknownCode", "", "A{FLASH}{RESTART}",
                    "test-text.txt:1:2: unknown code {FLASH}"},
        RefusalCase{"UnknownSetting", "speed = 3\n", "",
                    "test-settings.txt:1: speed: unknown setting"}),
    CaseName());

TEST(Settings, AByteOrderMarkIsNotPartOfTheFirstLine) {
    // As some editors save a text file: the mark before the first key.
    const scroller_tool::Settings s =
        scroller_tool::parseSettings("\xEF\xBB\xBFscrollSpeed = 7\r\n", "test-settings.txt", ".");
    EXPECT_EQ(s.scrollSpeed, 7);
}

TEST(Refusal, TileRowPastTheScreen) {
    std::string order = "entryTileOrder =";
    for (int i = 0; i < 159; ++i) order += " 0";
    order += " 0xA3";
    try {
        makeBlocks(order + "\n", "A{RESTART}");
        ADD_FAILURE() << "accepted";
    } catch (const content::InputError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "test-settings.txt:1: entryTileOrder: tile number 160 is A3h, whose row 10 is "
                  "past the last tile row 9");
    }
}

// ---- The tool ----------------------------------------------------------------------------

using tools_test::ToolRun;

ToolRun runTool(const tools_test::TempDir& dir, const std::string& arguments) {
    return tools_test::runTool(SCROLLER_TEST_BLOCKS_TOOL, dir, arguments);
}

std::string artArguments(const std::string& text, const std::filesystem::path& outDir) {
    const std::filesystem::path art = SCROLLER_TEST_ART_DIR;
    return "--font '" + (art / "font.png").string() + "' --picture '" +
           (art / "picture.png").string() + "' --text '" + text + "' --settings '" +
           (art / "settings.txt").string() + "' --out-dir '" + outDir.string() + "'";
}

TEST(Tool, CommittedArtGivesTheEmbeddedBlocks) {
    tools_test::TempDir scratch;
    tools_test::TempDir out;
    const ToolRun run =
        runTool(scratch,
                artArguments((std::filesystem::path(SCROLLER_TEST_ART_DIR) / "scroll.txt").string(),
                             out.path()));
    ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
    EXPECT_EQ(content::readFileBytes(out / "font.bin"), copyOf(scroller::blocks::fontSheet));
    EXPECT_EQ(content::readFileBytes(out / "config.bin"), copyOf(scroller::blocks::introConfig));
    EXPECT_EQ(content::readFileBytes(out / "picture.bin"), copyOf(scroller::blocks::pictureBlock));
}

TEST(Tool, BadSourceGivesOneLineAndNoOutput) {
    tools_test::TempDir scratch;
    tools_test::TempDir out;
    tools_test::writeBytes(scratch / "bad.txt",
                           tools_test::bytesOf("HELLO {CYCLE_FREEZE}{RESTART}\n"));
    const ToolRun run = runTool(scratch, artArguments((scratch / "bad.txt").string(), out.path()));
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_EQ(run.stderrText, (scratch / "bad.txt").string() +
                                  ":1:7: {CYCLE_FREEZE} while no cycle range is open\n");
    EXPECT_TRUE(out.files().empty());
}

}  // namespace
}  // namespace scroller_test
