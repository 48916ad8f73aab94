#include "starshow/block_checks.h"

#include <cstdio>

#include "content/input_error.h"
#include "starshow/screen_cruncher.h"

namespace starshow_tool {

namespace {

std::string colourText(const std::array<uint8_t, 3>& colour) {
    char text[24];
    std::snprintf(text, sizeof text, "(%d,%d,%d)", colour[0], colour[1], colour[2]);
    return text;
}

constexpr const char* kReservedRoles[] = {
    "the black background the stars fly through",
    "the colour of star layer 1",
    "the colour of star layer 2",
    "the colour of star layer 3",
};

}  // namespace

PictureBlocks buildPictureBlocks(const content::IndexedImage& image, const std::string& source) {
    if (image.width != kPictureWidthPx || image.height != kPictureHeightPx) {
        throw content::InputError(source + ": picture is " + std::to_string(image.width) + "x" +
                                  std::to_string(image.height) + " pixels; " +
                                  std::string(kPictureLimit.rule));
    }
    if (image.palette.size() > kPaletteBytes / 3) {
        throw content::InputError(source + ": palette has " + std::to_string(image.palette.size()) +
                                  " entries; at most 256 fit the VGA DAC");
    }
    if (image.palette.size() < kReservedColours.size()) {
        throw content::InputError(source + ": palette has " + std::to_string(image.palette.size()) +
                                  " entries; entries 0 to 3 are needed for the background and "
                                  "the three star colours");
    }
    PictureBlocks blocks;
    blocks.palette.assign(kPaletteBytes, 0);
    for (size_t entry = 0; entry < image.palette.size(); ++entry) {
        for (size_t component = 0; component < 3; ++component) {
            blocks.palette[entry * 3 + component] =
                static_cast<uint8_t>(image.palette[entry][component] >> kDacShiftBits);
        }
    }
    for (size_t entry = 0; entry < kReservedColours.size(); ++entry) {
        const std::array<uint8_t, 3> found = {blocks.palette[entry * 3],
                                              blocks.palette[entry * 3 + 1],
                                              blocks.palette[entry * 3 + 2]};
        if (found != kReservedColours[entry]) {
            throw content::InputError(source + ": palette entry " + std::to_string(entry) + " is " +
                                      colourText(found) + " in 6-bit DAC values; it is " +
                                      kReservedRoles[entry] + " and must be " +
                                      colourText(kReservedColours[entry]));
        }
    }
    // A star moving on draws index 0 where it was, whatever the pixel held before it came.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t index = image.at(x, y);
            if (index == kBackgroundIndex || index >= kReservedColours.size()) continue;
            throw content::InputError(
                source + ": pixel at row " + std::to_string(y + 1) + ", column " +
                std::to_string(x + 1) + " uses index " + std::to_string(index) + ", " +
                kReservedRoles[index] +
                "; a star passing over a pixel of index 1 to 3 erases it for good, so the "
                "picture may use only index 0 and 4 to 255");
        }
    }
    blocks.picture = image.pixels;
    return blocks;
}

void requireRowsUntouched(const content::TextScreen& screen, int firstRow, int lastRow,
                          const std::string& source, const std::string& why) {
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 1; column <= content::kScreenColumns; ++column) {
            const uint8_t character = screen.character(row - 1, column - 1);
            const uint8_t attribute = screen.attribute(row - 1, column - 1);
            if (character == content::kBlankCharacter && attribute == content::kDefaultAttribute) {
                continue;
            }
            char cell[48];
            std::snprintf(cell, sizeof cell, "character %02Xh on attribute %02Xh", character,
                          attribute);
            throw content::InputError(source + ": row " + std::to_string(row) + ", column " +
                                      std::to_string(column) + ": " + cell + "; " + why);
        }
    }
}

std::vector<uint8_t> buildPromptScreen(const content::TextScreen& screen,
                                       const std::string& source) {
    requireRowsUntouched(screen, kPromptRow, kPromptRow, source,
                         "row 25 is where the prompt runs and must stay empty (spaces on 07h)");
    return crunchScreenChecked(screen, source);
}

std::vector<uint8_t> buildClosingScreen(const content::TextScreen& screen,
                                        const std::string& source) {
    requireRowsUntouched(screen, kClosingLastRow + 1, content::kScreenRows, source,
                         "the closing screen must write nothing below row 19 (spaces on 07h), "
                         "since DOS carries on at row 21");
    return crunchScreenChecked(screen, source);
}

}  // namespace starshow_tool
