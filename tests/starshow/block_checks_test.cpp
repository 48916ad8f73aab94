// The limits starshow-blocks checks before it builds the blocks, and the tool as the build
// runs it.

#include "starshow/block_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../tools/test_files.h"
#include "content/atomic_file.h"
#include "content/file_bytes.h"
#include "content/input_error.h"
#include "support.h"

namespace {

using content::IndexedImage;
using content::TextScreen;

IndexedImage goodPicture() {
    IndexedImage image;
    image.width = 320;
    image.height = 200;
    image.palette = {{0, 0, 0}, {255, 255, 255}, {195, 195, 195}, {121, 121, 121}, {10, 200, 30}};
    image.pixels.assign(320 * 200, 4);
    return image;
}

std::string errorOf(const std::function<void()>& build) {
    try {
        build();
    } catch (const content::InputError& error) {
        return error.what();
    }
    return "";
}

TEST(PictureBlocks, PaletteGoesToSixBitsAndPixelsStayAsTheyAre) {
    const auto blocks = starshow_tool::buildPictureBlocks(goodPicture(), "p.png");
    ASSERT_EQ(blocks.palette.size(), 768u);
    EXPECT_EQ(std::vector<uint8_t>(blocks.palette.begin(), blocks.palette.begin() + 15),
              (std::vector<uint8_t>{0, 0, 0, 63, 63, 63, 48, 48, 48, 30, 30, 30, 2, 50, 7}));
    EXPECT_EQ(blocks.palette[15], 0) << "entries the picture does not define are black";
    EXPECT_EQ(blocks.picture, goodPicture().pixels);
}

struct PictureFault {
    std::string name;
    std::function<void(IndexedImage&)> spoil;
    std::string message;
};

class PictureLimits : public testing::TestWithParam<PictureFault> {};

TEST_P(PictureLimits, RefusesNamingFileAndLimit) {
    IndexedImage image = goodPicture();
    GetParam().spoil(image);
    EXPECT_EQ(errorOf([&] { starshow_tool::buildPictureBlocks(image, "art/p.png"); }),
              GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PictureLimits,
    testing::Values(
        PictureFault{"WrongSize",
                     [](IndexedImage& i) {
                         i.width = 160;
                         i.pixels.resize(160 * 200);
                     },
                     "art/p.png: picture is 160x200 pixels; it must be exactly 320x200"},
        PictureFault{"TooFewEntries", [](IndexedImage& i) { i.palette.resize(3); },
                     "art/p.png: palette has 3 entries; entries 0 to 3 are needed for the "
                     "background and the three star colours"},
        PictureFault{"BackgroundNotBlack",
                     [](IndexedImage& i) {
                         i.palette[0] = {0, 0, 8};
                     },
                     "art/p.png: palette entry 0 is (0,0,2) in 6-bit DAC values; it is the "
                     "black background the stars fly through and must be (0,0,0)"},
        PictureFault{"StarColourOff",
                     [](IndexedImage& i) {
                         i.palette[2] = {195, 195, 200};
                     },
                     "art/p.png: palette entry 2 is (48,48,50) in 6-bit DAC values; it is the "
                     "colour of star layer 2 and must be (48,48,48)"}),
    starshow_test::CaseName());

TEST(ScreenLimits, PromptRowMustStayAsTheModeSetLeavesIt) {
    TextScreen screen;
    screen.put(23, 79, '*', 0x0F);  // row 24 is fine
    EXPECT_NO_THROW(starshow_tool::buildPromptScreen(screen, "prompt.ans"));
    screen.put(24, 9, ' ', 0x00);
    EXPECT_EQ(errorOf([&] { starshow_tool::buildPromptScreen(screen, "prompt.ans"); }),
              "prompt.ans: row 25, column 10: character 20h on attribute 00h; row 25 is where "
              "the prompt runs and must stay empty (spaces on 07h)");
}

TEST(ScreenLimits, ClosingScreenWritesNothingBelowRow19) {
    TextScreen screen;
    screen.put(18, 0, 'x', 0x07);
    EXPECT_NO_THROW(starshow_tool::buildClosingScreen(screen, "closing.ans"));
    screen.put(21, 40, 'y', 0x07);
    EXPECT_EQ(errorOf([&] { starshow_tool::buildClosingScreen(screen, "closing.ans"); }),
              "closing.ans: row 22, column 41: character 79h on attribute 07h; the closing "
              "screen must write nothing below row 19 (spaces on 07h), since DOS carries on at "
              "row 21");
}

// ---- The tool as the build runs it -------------------------------------------------------

using tools_test::TempDir;
using tools_test::ToolRun;

void writeText(const std::filesystem::path& path, const std::string& text) {
    content::writeFileAtomically(
        path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

ToolRun runTool(const TempDir& in, const TempDir& out, const std::string& closing) {
    return tools_test::runTool(STARSHOW_TEST_BLOCKS_TOOL, in,
                               "--picture '" + (in / "p.png").string() + "' --prompt '" +
                                   (in / "prompt.ans").string() + "' --closing '" +
                                   (in / closing).string() + "' --out-dir '" +
                                   (out / "blocks").string() + "'");
}

TEST(StarshowBlocksTool, WritesAllFourBlocksOrNothing) {
    TempDir in;
    content::writeIndexedPng(in / "p.png", goodPicture());
    writeText(in / "prompt.ans", "\x1b[1;33mHello");
    writeText(in / "closing.ans", "\x1b[20;1HToo low");
    writeText(in / "good.ans", "\x1b[19;1HLow enough");

    TempDir refused;
    const ToolRun bad = runTool(in, refused, "closing.ans");
    EXPECT_NE(bad.exitStatus, 0);
    EXPECT_EQ(bad.stderrText,
              (in / "closing.ans").string() +
                  ": row 20, column 1: character 54h on attribute 07h; the closing "
                  "screen must write nothing below row 19 (spaces on 07h), since DOS "
                  "carries on at row 21\n");
    EXPECT_FALSE(std::filesystem::exists(refused / "blocks"));

    TempDir built;
    const ToolRun good = runTool(in, built, "good.ans");
    EXPECT_EQ(good.exitStatus, 0) << good.stderrText;
    EXPECT_EQ(std::filesystem::file_size(built / "blocks/picture.bin"), 64000u);
    EXPECT_EQ(std::filesystem::file_size(built / "blocks/picturePalette.bin"), 768u);
    const auto prompt = content::readFileBytes(built / "blocks/promptScreen.bin");
    EXPECT_EQ(std::vector<uint8_t>(prompt.begin(), prompt.begin() + 7),
              (std::vector<uint8_t>{14, 'H', 'e', 'l', 'l', 'o', 24}));
    EXPECT_EQ(prompt.size(), 6u + 25u);
    EXPECT_TRUE(std::filesystem::exists(built / "blocks/closingScreen.bin"));
}

}  // namespace
