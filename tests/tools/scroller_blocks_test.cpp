// scroller-blocks refuses scroll text that has no glyph on the font sheet, and a band that
// leaves the screen at its right or top edge.

#include <gtest/gtest.h>

#include <string>

#include "content/describe.h"
#include "content/input_error.h"
#include "scroller/intro_blocks.h"
#include "test_files.h"

namespace {

struct GlyphCase {
    std::string name;
    std::string line;  // the text's second line; a comment comes first
    int column;        // of the character without a glyph
};

void PrintTo(const GlyphCase& c, std::ostream* os) {
    *os << c.name;
}

class ScrollTextGlyphs : public testing::TestWithParam<GlyphCase> {};

TEST_P(ScrollTextGlyphs, CharacterWithoutGlyphIsRefusedWhereItStands) {
    const GlyphCase& c = GetParam();
    const auto character = static_cast<uint8_t>(c.line[c.column - 1]);
    try {
        scroller_tool::parseScrollText("# the text\n" + c.line, "t.txt");
        ADD_FAILURE() << "accepted";
    } catch (const content::InputError& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("t.txt:2:" + std::to_string(c.column) + ": " +
                                    content::describeCharacter(character) + " has no glyph",
                                0),
                  0u)
            << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, ScrollTextGlyphs,
                         testing::Values(GlyphCase{"Apostrophe", "IT'S{RESTART}", 3},
                                         GlyphCase{"Hyphen", "WELL-LIT{RESTART}", 5},
                                         GlyphCase{"Colon", "CALL: 0199{RESTART}", 5},
                                         GlyphCase{"Slash", "{SPEED_UP}A/B{RESTART}", 12}),
                         tools_test::CaseName());

struct BandCase {
    std::string name;
    std::string band;
    std::string mention;  // empty: the band fits the screen
};

void PrintTo(const BandCase& c, std::ostream* os) {
    *os << c.name;
}

class BandEdges : public testing::TestWithParam<BandCase> {};

TEST_P(BandEdges, BandStaysOnTheScreen) {
    const BandCase& c = GetParam();
    const auto build = [&] {
        scroller_tool::buildIntroConfig(
            scroller_tool::parseSettings("band = " + c.band + "\n", "s.txt", "."),
            scroller_tool::parseScrollText("A{RESTART}", "t.txt"),
            scroller_tool::defaultExitScreen());
    };
    if (c.mention.empty()) {
        EXPECT_NO_THROW(build());
        return;
    }
    try {
        build();
        ADD_FAILURE() << "accepted";
    } catch (const content::InputError& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("s.txt:1: band: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.mention), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, BandEdges,
                         testing::Values(BandCase{"RectToTheRightEdge", "rect 0 10 320", ""},
                                         BandCase{"RectPastTheRightEdge", "rect 300 10 30", "330"},
                                         BandCase{"WidestRectOneColumnIn", "rect 1 10 320", "321"},
                                         BandCase{"WavePastTheRightEdge", "wave 200 100 121 5 40",
                                                  "321"},
                                         BandCase{"WaveWithinTheTop", "wave 0 10 100 10 40", ""},
                                         BandCase{"WaveAboveTheTop", "wave 0 3 100 10 40", "-7"}),
                         tools_test::CaseName());

}  // namespace
