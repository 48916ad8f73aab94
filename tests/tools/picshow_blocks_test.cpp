#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/input_error.h"
#include "picshow/block_builder.h"
#include "test_files.h"

namespace {

using picshow_tool::buildPictureBlock;
using picshow_tool::buildTextBlock;

content::IndexedImage picture(int width, int height, size_t paletteEntries) {
    content::IndexedImage image;
    image.width = width;
    image.height = height;
    for (size_t i = 0; i < paletteEntries; ++i) {
        image.palette.push_back({static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 2 + 3),
                                 static_cast<uint8_t>(i)});
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels.push_back(static_cast<uint8_t>((x + 3 * y) % paletteEntries));
        }
    }
    return image;
}

TEST(PictureBlock, PaletteIn6BitsThenPixels) {
    for (const size_t entries : {3u, 256u}) {
        SCOPED_TRACE(std::to_string(entries) + " palette entries");
        const content::IndexedImage image = picture(320, 200, entries);
        const std::vector<uint8_t> block = buildPictureBlock(image, "pic.png");
        ASSERT_EQ(block.size(), picshow_tool::kPictureBlockBytes);
        for (size_t entry = 0; entry < 256; ++entry) {
            for (size_t component = 0; component < 3; ++component) {
                const uint8_t expected =
                    entry < entries ? static_cast<uint8_t>(image.palette[entry][component] >> 2)
                                    : 0;
                ASSERT_EQ(block[entry * 3 + component], expected) << "entry " << entry;
            }
        }
        EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), block.begin() + 768));
    }
}

TEST(PictureBlock, RefusesOtherSizes) {
    for (const auto& [width, height] : {std::pair{319, 200}, {320, 201}, {640, 400}}) {
        try {
            buildPictureBlock(picture(width, height, 4), "pic.png");
            ADD_FAILURE() << width << "x" << height << " accepted";
        } catch (const content::InputError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("pic.png: picture is " + std::to_string(width) + "x" +
                                        std::to_string(height),
                                    0),
                      0u)
                << message;
            EXPECT_NE(message.find("320x200"), std::string::npos) << message;
        }
    }
}

TEST(TextBlock, ScreenThenTerminator) {
    content::TextScreen screen;
    screen.put(0, 0, 'c', 0x07);     // 'c' on a real colour is fine
    screen.put(4, 9, 'A', 0x63);     // so is attribute 63h before a real character
    screen.put(21, 79, 0x00, 0x63);  // and 63h at the end of the last row that may hold text
    const std::vector<uint8_t> block = buildTextBlock(screen, "screen.ans");
    ASSERT_EQ(block.size(), picshow_tool::kTextBlockBytes);
    EXPECT_TRUE(std::equal(screen.bytes.begin(), screen.bytes.end(), block.begin()));
    EXPECT_EQ(block[4000], 0x63);
    EXPECT_EQ(block[4001], 0x00);
    EXPECT_EQ(picshow_tool::findTextTerminator(block), 4000u);
}

struct TerminatorCase {
    const char* name;
    int row;  // counted from 1, like the message
    int column;
    uint8_t character;
    uint8_t attribute;
    bool attributeLeadsIntoNextCell;  // the next cell's character becomes 00h
    std::string expectedMessage;
};

// Shown in test names and failure messages instead of the raw bytes.
void PrintTo(const TerminatorCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<TerminatorCase> kTerminatorCases = {
    {"CharacterOnAttribute00", 3, 17, 'c', 0x00, false,
     "screen.ans: cell row 3, column 17: character 63h ('c') on attribute 00h would end the "
     "text block early"},
    {"AttributeBeforeCharacter00", 7, 2, 'A', 0x63, true,
     "screen.ans: cell row 7, column 2: attribute 63h followed by character 00h in the next "
     "cell (cell row 7, column 3) would end the text block early"},
    {"AttributeAtRowEnd", 1, 80, ' ', 0x63, true,
     "screen.ans: cell row 1, column 80: attribute 63h followed by character 00h in the next "
     "cell (cell row 2, column 1) would end the text block early"},
};

class TextBlockRefusalTest : public testing::TestWithParam<TerminatorCase> {};

TEST_P(TextBlockRefusalTest, NamesTheCell) {
    const TerminatorCase& c = GetParam();
    content::TextScreen screen;
    screen.put(c.row - 1, c.column - 1, c.character, c.attribute);
    if (c.attributeLeadsIntoNextCell) {
        const size_t next = content::TextScreen::offsetOf(c.row - 1, c.column - 1) + 2;
        screen.bytes[next] = 0x00;
    }
    try {
        buildTextBlock(screen, "screen.ans");
        FAIL() << "accepted";
    } catch (const content::InputError& error) {
        EXPECT_EQ(std::string(error.what()), c.expectedMessage);
    }
}

INSTANTIATE_TEST_SUITE_P(Picshow, TextBlockRefusalTest, testing::ValuesIn(kTerminatorCases),
                         tools_test::CaseName{});

// picshow writes its cursor line over rows 23 to 25: anything but a space on 07h is refused.
struct CursorRowsCase {
    const char* name;
    int row;  // counted from 1, like the message
    int column;
    uint8_t character;
    uint8_t attribute;
};

void PrintTo(const CursorRowsCase& c, std::ostream* os) {
    *os << c.name;
}

class TextBlockCursorRows : public testing::TestWithParam<CursorRowsCase> {};

TEST_P(TextBlockCursorRows, NamesTheRowAndColumn) {
    const CursorRowsCase& c = GetParam();
    content::TextScreen screen;
    screen.put(21, 0, 'X', 0x1e);  // row 22 is the last one for text
    EXPECT_NO_THROW(buildTextBlock(screen, "screen.ans"));
    screen.put(c.row - 1, c.column - 1, c.character, c.attribute);
    try {
        buildTextBlock(screen, "screen.ans");
        ADD_FAILURE() << "accepted";
    } catch (const content::InputError& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("screen.ans: row " + std::to_string(c.row) + ", column " +
                                    std::to_string(c.column) + ": ",
                                0),
                  0u)
            << message;
        EXPECT_NE(message.find("rows 23 to 25"), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Picshow, TextBlockCursorRows,
                         testing::Values(CursorRowsCase{"LetterOnRow23", 23, 1, 'A', 0x07},
                                         CursorRowsCase{"ColouredSpaceOnRow24", 24, 40, ' ', 0x70},
                                         CursorRowsCase{"DotOnRow25", 25, 80, '.', 0x07}),
                         tools_test::CaseName{});

}  // namespace
