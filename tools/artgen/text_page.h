#pragma once
// Laying out 80x25 text pages cell by cell, for the generators of ANSI screens: the attribute
// colours, the CP437 characters the pages draw with, and a page to draw on.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "content/text_screen.h"

namespace artgen {

// Attribute colours: foregrounds 0-15, backgrounds 0-7.
enum Colour : uint8_t {
    kBlack = 0x0,
    kBlue = 0x1,
    kGreen = 0x2,
    kCyan = 0x3,
    kRed = 0x4,
    kMagenta = 0x5,
    kBrown = 0x6,
    kLightGrey = 0x7,
    kDarkGrey = 0x8,
    kLightBlue = 0x9,
    kLightGreen = 0xa,
    kLightCyan = 0xb,
    kLightRed = 0xc,
    kLightMagenta = 0xd,
    kYellow = 0xe,
    kWhite = 0xf,
};

constexpr uint8_t on(uint8_t foreground, uint8_t background) {
    return static_cast<uint8_t>(background << content::kBackgroundShift | foreground);
}

// CP437 characters.
inline constexpr uint8_t kHeart = 0x03;
inline constexpr uint8_t kSunCharacter = 0x0f;
inline constexpr uint8_t kPointer = 0x10;  // a triangle pointing right
inline constexpr uint8_t kFullBlock = 0xdb;
inline constexpr uint8_t kUpperHalfBlock = 0xdf;
inline constexpr uint8_t kLowerHalfBlock = 0xdc;
inline constexpr uint8_t kSquareBullet = 0xfe;
inline constexpr uint8_t kSmallDot = 0xfa;
inline constexpr uint8_t kBullet = 0xf9;
inline constexpr uint8_t kSingleHorizontal = 0xc4;
// Where a single horizontal line meets a double vertical one: left and right ends.
inline constexpr uint8_t kDoubleToSingleLeft = 0xc7;
inline constexpr uint8_t kDoubleToSingleRight = 0xb6;
// Where a double horizontal line meets a double vertical one: left and right ends.
inline constexpr uint8_t kDoubleTeeLeft = 0xcc;
inline constexpr uint8_t kDoubleTeeRight = 0xb9;

// The characters of a rectangular frame.
struct BoxLines {
    uint8_t horizontal;
    uint8_t vertical;
    uint8_t topLeft;
    uint8_t topRight;
    uint8_t bottomLeft;
    uint8_t bottomRight;
};
inline constexpr BoxLines kSingleLines = {kSingleHorizontal, 0xb3, 0xda, 0xbf, 0xc0, 0xd9};
inline constexpr BoxLines kDoubleLines = {0xcd, 0xba, 0xc9, 0xbb, 0xc8, 0xbc};

// A text screen drawn on with rows and columns counted from 1, as ANSI cursor positions count
// them. What falls outside the 80x25 cells is left out.
class Page {
  public:
    void put(int row, int column, uint8_t character, uint8_t attribute);
    uint8_t characterAt(int row, int column) const {
        return screen_.character(row - 1, column - 1);
    }
    uint8_t attributeAt(int row, int column) const {
        return screen_.attribute(row - 1, column - 1);
    }
    void text(int row, int column, std::string_view text, uint8_t attribute);
    // The column that centres line on the screen (rounding to the left).
    static int centredColumn(std::string_view line) {
        return (content::kScreenColumns - static_cast<int>(line.size())) / 2 + 1;
    }
    void centred(int row, std::string_view line, uint8_t attribute) {
        text(row, centredColumn(line), line, attribute);
    }
    // Every cell from (top, left) to (bottom, right), both corners included.
    void fill(int top, int left, int bottom, int right, uint8_t character, uint8_t attribute);
    // A frame along the edge of the rectangle from (top, left) to (bottom, right); the cells
    // inside stay as they are.
    void box(int top, int left, int bottom, int right, const BoxLines& lines, uint8_t attribute);
    const content::TextScreen& screen() const { return screen_; }

  private:
    content::TextScreen screen_;
};

// Writes the page as ANSI art (content::formatAnsiScreen), atomically.
void writeAnsi(const std::filesystem::path& path, const Page& page, int cursorRow);

}  // namespace artgen
