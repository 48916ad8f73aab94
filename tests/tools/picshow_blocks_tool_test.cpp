// Runs the picshow-blocks program itself: what a build sees when the art is good or bad.

#include <gtest/gtest.h>

#include <string>

#include "content/file_bytes.h"
#include "content/indexed_image.h"
#include "content/text_screen.h"
#include "test_files.h"

namespace {

using tools_test::ToolRun;

ToolRun runTool(const tools_test::TempDir& dir, const std::string& arguments) {
    return tools_test::runTool(TOOLS_TEST_PICSHOW_BLOCKS, dir, arguments);
}

class PicshowBlocksTool : public testing::Test {
  protected:
    void SetUp() override {
        content::IndexedImage image;
        image.width = 320;
        image.height = 200;
        image.palette = {{0, 0, 0}, {255, 128, 64}};
        image.pixels.assign(320 * 200, 1);
        content::writeIndexedPng(inputs_ / "picture.png", image);
        tools_test::writeBytes(inputs_ / "screen.ans", tools_test::bytesOf("\x1b[1;33mHello"));
        content::TextScreen bad;
        bad.put(2, 16, 'c', 0x00);
        tools_test::writeBytes(inputs_ / "bad.bin", bad.bytes);
    }

    std::string arguments(const char* text) const {
        return "--picture '" + (inputs_ / "picture.png").string() + "' --text '" +
               (inputs_ / text).string() + "' --out-dir '" + out_.path().string() + "'";
    }

    tools_test::TempDir inputs_;
    tools_test::TempDir out_;
};

TEST_F(PicshowBlocksTool, WritesBothBlocks) {
    const ToolRun run = runTool(inputs_, arguments("screen.ans"));
    EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
    EXPECT_EQ(std::filesystem::file_size(out_ / "picture.bin"), 64768u);
    const auto text = content::readFileBytes(out_ / "text.bin");
    ASSERT_EQ(text.size(), 4002u);
    EXPECT_EQ(text[0], 'H');
    EXPECT_EQ(text[1], 0x0e);
    EXPECT_EQ(out_.files().size(), 2u);
}

TEST_F(PicshowBlocksTool, BadScreenGivesOneLineAndNoOutput) {
    const ToolRun run = runTool(inputs_, arguments("bad.bin"));
    EXPECT_NE(run.exitStatus, 0);
    const std::string expected = (inputs_ / "bad.bin").string() +
                                 ": cell row 3, column 17: character 63h ('c') on attribute 00h "
                                 "would end the text block early\n";
    EXPECT_EQ(run.stderrText, expected);
    EXPECT_TRUE(out_.files().empty());
}

TEST_F(PicshowBlocksTool, MissingArgumentsShowUsage) {
    const ToolRun run = runTool(inputs_, "--picture x.png");
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_EQ(run.stderrText.rfind("picshow-blocks: usage:", 0), 0u) << run.stderrText;
    EXPECT_TRUE(out_.files().empty());
}

}  // namespace
