#pragma once
// The four blocks built into starshow, made from editable art with every limit the program
// trusts checked: the picture and its palette from an indexed PNG, and the two crunched text
// screens from ANSI (or BIN) screens.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/indexed_image.h"
#include "content/text_screen.h"

namespace starshow_tool {

inline constexpr int kPictureWidthPx = 320;
inline constexpr int kPictureHeightPx = 200;
inline constexpr size_t kPictureBytes = 64000;
inline constexpr size_t kPaletteBytes = 768;  // 256 entries, 6-bit red, green, blue
inline constexpr int kDacShiftBits = 2;       // PNG components are 8 bits, the DAC's 6

// The stars fly where the picture is index 0, which must be black; indexes 1, 2 and 3 are the
// star colours of the three layers, brightest (fastest) first.
inline constexpr uint8_t kBackgroundIndex = 0;
inline constexpr std::array<std::array<uint8_t, 3>, 4> kReservedColours = {{
    {0, 0, 0},
    {63, 63, 63},
    {48, 48, 48},
    {30, 30, 30},
}};

// The prompt runs on row 25 of the first screen; the DOS prompt follows the program at row 21
// of the closing screen. Rows count from 1.
inline constexpr int kPromptRow = 25;
inline constexpr int kClosingLastRow = 19;

struct PictureBlocks {
    std::vector<uint8_t> picture;  // 64000 palette indexes
    std::vector<uint8_t> palette;  // 768 bytes, entries past the PNG's palette black
};

// What starshow-blocks reads of the picture: exactly mode 13h's 320x200.
inline constexpr content::PictureLimit kPictureLimit{kPictureWidthPx, kPictureHeightPx,
                                                     "it must be exactly 320x200"};

// Refuses, naming source, a picture that is not 320x200, a palette of more than 256 entries or
// fewer than 4, a palette whose entries 0 to 3 are not the black background and the three
// star colours (compared in the DAC's 6 bits), and a pixel of index 1 to 3, which a passing
// star would erase for good (naming the first such pixel).
PictureBlocks buildPictureBlocks(const content::IndexedImage& image, const std::string& source);

// Refuses, naming source and the first offending cell, a screen that writes anything on rows
// firstRow to lastRow (from 1): such a row must be left as the mode set leaves it, spaces on
// attribute 07h, so the crunched screen writes nothing there. `why` ends the message.
void requireRowsUntouched(const content::TextScreen& screen, int firstRow, int lastRow,
                          const std::string& source, const std::string& why);

// The prompt screen and the closing screen, checked for their rows and crunched.
std::vector<uint8_t> buildPromptScreen(const content::TextScreen& screen,
                                       const std::string& source);
std::vector<uint8_t> buildClosingScreen(const content::TextScreen& screen,
                                        const std::string& source);

}  // namespace starshow_tool
