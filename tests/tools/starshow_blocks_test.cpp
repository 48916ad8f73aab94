// starshow-blocks refuses a picture that draws with the star colours, which the stars would
// erase for good.

#include <gtest/gtest.h>

#include <string>

#include "content/input_error.h"
#include "starshow/block_checks.h"
#include "test_files.h"

namespace {

struct StarColourCase {
    std::string name;
    int x;
    int y;
    uint8_t index;
};

void PrintTo(const StarColourCase& c, std::ostream* os) {
    *os << c.name;
}

class StarColours : public testing::TestWithParam<StarColourCase> {};

TEST_P(StarColours, PixelUsingOneIsRefused) {
    const StarColourCase& c = GetParam();
    content::IndexedImage image;
    image.width = 320;
    image.height = 200;
    image.palette = {{0, 0, 0}, {255, 255, 255}, {195, 195, 195}, {121, 121, 121}, {9, 9, 9}};
    image.pixels.assign(320 * 200, 4);
    EXPECT_NO_THROW(starshow_tool::buildPictureBlocks(image, "p.png"));
    image.at(c.x, c.y) = c.index;
    try {
        starshow_tool::buildPictureBlocks(image, "p.png");
        ADD_FAILURE() << "accepted";
    } catch (const content::InputError& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("p.png: pixel at row " + std::to_string(c.y + 1) + ", column " +
                                    std::to_string(c.x + 1) + " uses index " +
                                    std::to_string(c.index) + ", ",
                                0),
                  0u)
            << message;
        EXPECT_NE(message.find("1 to 3"), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Pixels, StarColours,
                         testing::Values(StarColourCase{"Layer1TopLeft", 0, 0, 1},
                                         StarColourCase{"Layer2Inside", 100, 50, 2},
                                         StarColourCase{"Layer3BottomRight", 319, 199, 3}),
                         tools_test::CaseName());

}  // namespace
