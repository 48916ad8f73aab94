// picshow's committed art passes the converter's checks and leaves room for the DOS prompt.

#include <gtest/gtest.h>

#include "content/indexed_image.h"
#include "content/text_screen.h"
#include "picshow/block_builder.h"

namespace {

const std::filesystem::path kArtDir = TOOLS_TEST_ART_DIR;

TEST(CommittedArt, PictureConverts) {
    const content::IndexedImage image = content::readIndexedPng(kArtDir / "picture.png");
    EXPECT_EQ(picshow_tool::buildPictureBlock(image, "picture.png").size(),
              picshow_tool::kPictureBlockBytes);
    // picshow wipes to entry 0 at the end, so it must be a dark colour.
    EXPECT_LT(image.palette[0][0] + image.palette[0][1] + image.palette[0][2], 3 * 32);
}

TEST(CommittedArt, ScreenConvertsAndKeepsRows23To25Blank) {
    const content::TextScreen screen = content::readTextScreenFile(kArtDir / "screen.ans");
    EXPECT_EQ(picshow_tool::buildTextBlock(screen, "screen.ans").size(),
              picshow_tool::kTextBlockBytes);
    for (int row = 22; row < content::kScreenRows; ++row) {
        for (int column = 0; column < content::kScreenColumns; ++column) {
            ASSERT_EQ(screen.character(row, column), content::kBlankCharacter)
                << "row " << row + 1 << ", column " << column + 1;
            ASSERT_EQ(screen.attribute(row, column), content::kDefaultAttribute)
                << "row " << row + 1 << ", column " << column + 1;
        }
    }
}

}  // namespace
