// The program with its built-in blocks shows exactly the committed art: the picture and its
// palette from picture.png, the prompt page and the closing page from their ANSI sources.

#include <gtest/gtest.h>

#include <filesystem>

#include "content/indexed_image.h"
#include "content/text_screen.h"
#include "dos/dos.h"
#include "starshow/starshow.h"
#include "support.h"

namespace {

using starshow_test::at;
using starshow_test::ms;

const std::filesystem::path kArtDir = STARSHOW_TEST_ART_DIR;

std::vector<uint8_t> textMemory(pc::Machine& m) {
    return m.memory().readBlock(pc::FarPtr{0xB800, 0}, content::kScreenBytes);
}

TEST(BuiltInArt, ShowsThePictureThePromptPageAndTheClosingPage) {
    const content::IndexedImage picture = content::readIndexedPng(kArtDir / "picture.png");
    const content::TextScreen prompt = content::readTextScreenFile(kArtDir / "prompt.ans");
    const content::TextScreen closing = content::readTextScreenFile(kArtDir / "closing.ans");

    pc::Machine m;
    const pc::test::TimeLimit limit(m, 60);  // the run ends at about 9 s
    m.dos().createProcess("");
    std::vector<uint8_t> shownPicture;
    starshow_test::Dac shownPalette{};
    std::vector<uint8_t> shownPrompt;
    at(m, ms(2900), [&] {
        shownPicture = m.memory().readBlock(pc::FarPtr{0xA000, 0}, 64000);
        shownPalette = starshow_test::dacOf(m);
    });
    at(m, ms(6300), [&] { shownPrompt = textMemory(m); });
    starshow_test::tapAt(m, ms(3000), starshow_test::kSpace);
    starshow_test::tapAt(m, ms(6400), starshow_test::kSpace);
    EXPECT_EQ(starshow_test::exitCodeOf([&] { starshow::run(m, starshow::builtInBlocks()); }), 0);

    ASSERT_EQ(shownPicture.size(), picture.pixels.size());
    int stars = 0;
    for (size_t i = 0; i < shownPicture.size(); ++i) {
        if (shownPicture[i] == picture.pixels[i]) continue;
        ASSERT_EQ(picture.pixels[i], 0) << "stars show only on the background, pixel " << i;
        ++stars;
    }
    EXPECT_GT(stars, 0);
    for (size_t entry = 0; entry < picture.palette.size(); ++entry) {
        for (size_t c = 0; c < 3; ++c) {
            EXPECT_EQ(shownPalette[entry * 3 + c], picture.palette[entry][c] >> 2);
        }
    }

    // The prompt page above its bottom row, where the prompt shimmers.
    const size_t promptRowStart = content::TextScreen::offsetOf(24, 0);
    EXPECT_TRUE(std::equal(prompt.bytes.begin(), prompt.bytes.begin() + promptRowStart,
                           shownPrompt.begin()));
    EXPECT_EQ(textMemory(m), std::vector<uint8_t>(closing.bytes.begin(), closing.bytes.end()));
    EXPECT_EQ(starshow_test::cursorOf(m), (starshow_test::Cursor{20, 0}));
}

}  // namespace
