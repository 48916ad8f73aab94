// artgen-starshow-screens: writes starshow's two ANSI text screens: the advertising page shown
// under the "Press Any Key To Continue" prompt, and the closing credits left on the display.
//
//   artgen-starshow-screens PROMPT.ans CLOSING.ans
//
// Each page is laid out as cells first and written as ANSI with a cursor position at the start
// of every row. Cells that stay a space on attribute 07h are not written at all, so the rows
// the program keeps free (row 25 of the prompt page, rows 20-25 of the closing page) come out
// exactly as the mode set leaves them.

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <string>
#include <string_view>

#include "artgen/noise.h"
#include "content/atomic_file.h"
#include "content/text_screen.h"

namespace {

using content::kScreenColumns;
using content::kScreenRows;
using content::TextScreen;

// Attribute colours.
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
constexpr uint8_t kBlink = 0x80;

constexpr uint8_t on(uint8_t foreground, uint8_t background) {
    return static_cast<uint8_t>(background << 4 | foreground);
}

// CP437 characters.
constexpr uint8_t kFullBlock = 0xdb;
constexpr uint8_t kUpperHalf = 0xdf;
constexpr uint8_t kLowerHalf = 0xdc;
constexpr uint8_t kLightShade = 0xb0;
constexpr uint8_t kMediumShade = 0xb1;
constexpr uint8_t kSmallDot = 0xfa;
constexpr uint8_t kBullet = 0xf9;
constexpr uint8_t kSun = 0x0f;
constexpr uint8_t kPointer = 0x10;
constexpr uint8_t kSquare = 0xfe;
constexpr uint8_t kSingleH = 0xc4;
constexpr uint8_t kSingleV = 0xb3;
constexpr uint8_t kSingleTopLeft = 0xda;
constexpr uint8_t kSingleTopRight = 0xbf;
constexpr uint8_t kSingleBottomLeft = 0xc0;
constexpr uint8_t kSingleBottomRight = 0xd9;
constexpr uint8_t kDoubleH = 0xcd;
constexpr uint8_t kDoubleV = 0xba;
constexpr uint8_t kDoubleTopLeft = 0xc9;
constexpr uint8_t kDoubleTopRight = 0xbb;
constexpr uint8_t kDoubleBottomLeft = 0xc8;
constexpr uint8_t kDoubleBottomRight = 0xbc;
constexpr uint8_t kDoubleTeeLeft = 0xcc;
constexpr uint8_t kDoubleTeeRight = 0xb9;

// Rows and columns count from 1 on a page.
class Page {
  public:
    void put(int row, int column, uint8_t character, uint8_t attribute) {
        if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return;
        screen_.put(row - 1, column - 1, character, attribute);
    }
    uint8_t characterAt(int row, int column) const {
        return screen_.character(row - 1, column - 1);
    }
    uint8_t attributeAt(int row, int column) const {
        return screen_.attribute(row - 1, column - 1);
    }
    void text(int row, int column, std::string_view text, uint8_t attribute) {
        for (const char c : text) put(row, column++, static_cast<uint8_t>(c), attribute);
    }
    int centredColumn(std::string_view line) const {
        return (kScreenColumns - static_cast<int>(line.size())) / 2 + 1;
    }
    void centred(int row, std::string_view line, uint8_t attribute) {
        text(row, centredColumn(line), line, attribute);
    }
    void fill(int top, int left, int bottom, int right, uint8_t character, uint8_t attribute) {
        for (int row = top; row <= bottom; ++row) {
            for (int column = left; column <= right; ++column)
                put(row, column, character, attribute);
        }
    }
    const TextScreen& screen() const { return screen_; }

  private:
    TextScreen screen_;
};

// ---- Pixels of half a cell ---------------------------------------------------------------

// How bright each attribute colour looks, to decide which of two bright pixels gives way.
constexpr std::array<int, 16> kLuminance = {0, 2, 5, 7, 3, 4, 6, 10, 6, 8, 12, 13, 9, 10, 14, 15};

// Two pixels stacked in one cell, drawn with half blocks. Cells where both are black are left
// alone. A bright colour (8-15) can only be a foreground, so when both pixels are bright the
// darker one is dimmed to its dark counterpart.
void putPixels(Page& page, int row, int column, uint8_t upper, uint8_t lower) {
    if (upper == kBlack && lower == kBlack) return;
    if (upper >= 8 && lower >= 8 && upper != lower) {
        if (kLuminance[upper] < kLuminance[lower]) {
            upper &= 0x07;
        } else {
            lower &= 0x07;
        }
    }
    if (upper == lower) {
        page.put(row, column, kFullBlock, on(upper, kBlack));
    } else if (upper == kBlack) {
        page.put(row, column, kLowerHalf, on(lower, kBlack));
    } else if (lower == kBlack) {
        page.put(row, column, kUpperHalf, on(upper, kBlack));
    } else if (lower < 8) {
        page.put(row, column, kUpperHalf, on(upper, lower));
    } else {
        page.put(row, column, kLowerHalf, on(lower, upper));
    }
}

// ---- The sky -----------------------------------------------------------------------------

// Sprinkles dim stars over the black cells of rows top to bottom; a few of the brighter ones
// blink.
void sprinkleStars(Page& page, int top, int bottom, uint32_t seed, double density) {
    for (int row = top; row <= bottom; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            if (page.characterAt(row, column) != ' ' ||
                (page.attributeAt(row, column) & 0x70) != 0) {
                continue;
            }
            const double chance =
                artgen::random01(static_cast<uint32_t>(column), static_cast<uint32_t>(row), seed);
            if (chance > density) continue;
            const double kind = artgen::random01(static_cast<uint32_t>(column),
                                                 static_cast<uint32_t>(row), seed + 1);
            if (kind < 0.45) {
                page.put(row, column, kSmallDot, on(kDarkGrey, kBlack));
            } else if (kind < 0.75) {
                page.put(row, column, kSmallDot, on(kLightGrey, kBlack));
            } else if (kind < 0.88) {
                page.put(row, column, kBullet, on(kLightBlue, kBlack));
            } else if (kind < 0.96) {
                page.put(row, column, '*', on(kWhite, kBlack));
            } else {
                page.put(row, column, kSun, on(kWhite, kBlack) | kBlink);
            }
        }
    }
}

// ---- The title in big letters ------------------------------------------------------------

// Each letter is 8 pixels wide and 10 high; a pixel is one column wide and half a row high
// (about square on the screen), so a letter takes 8 columns and 5 rows drawn with half blocks,
// and the letters can shade from top to bottom in steps of half a row.
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 10;
using Glyph = std::array<std::string_view, kGlyphHeight>;

constexpr Glyph glyphFor(char letter) {
    switch (letter) {
        case 'S':
            return {".######.", "########", "##......", "##......", "#######.",
                    ".#######", "......##", "......##", "########", ".######."};
        case 'T':
            return {"########", "########", "...##...", "...##...", "...##...",
                    "...##...", "...##...", "...##...", "...##...", "...##..."};
        case 'A':
            return {".######.", "########", "##....##", "##....##", "########",
                    "########", "##....##", "##....##", "##....##", "##....##"};
        case 'R':
            return {"#######.", "########", "##....##", "##....##", "#######.",
                    "#######.", "##..##..", "##...##.", "##....##", "##....##"};
        case 'H':
            return {"##....##", "##....##", "##....##", "##....##", "########",
                    "########", "##....##", "##....##", "##....##", "##....##"};
        case 'O':
            return {".######.", "########", "##....##", "##....##", "##....##",
                    "##....##", "##....##", "##....##", "########", ".######."};
        case 'W':
            return {"##....##", "##....##", "##....##", "##....##", "##.##.##",
                    "##.##.##", "##.##.##", "########", "###..###", "##....##"};
        default:
            return {"........", "........", "........", "........", "........",
                    "........", "........", "........", "........", "........"};
    }
}

// Draws the word centred from topRow, each pixel row in its own shade, with a shadow one
// pixel down and right.
void drawTitle(Page& page, int topRow, std::string_view word,
               const std::array<uint8_t, kGlyphHeight>& shades, uint8_t shadow) {
    constexpr int kGapColumns = 1;
    const int width = static_cast<int>(word.size()) * (kGlyphWidth + kGapColumns) - kGapColumns;
    const int left = (kScreenColumns - width) / 2 + 1;
    const auto inLetter = [&](int px, int py) {
        if (px < 0 || py < 0 || py >= kGlyphHeight) return false;
        const int letter = px / (kGlyphWidth + kGapColumns);
        const int within = px % (kGlyphWidth + kGapColumns);
        if (letter >= static_cast<int>(word.size()) || within >= kGlyphWidth) return false;
        return glyphFor(word[letter])[py][within] == '#';
    };
    for (int py = 0; py <= kGlyphHeight; py += 2) {
        for (int px = 0; px <= width; ++px) {
            std::array<uint8_t, 2> pixels{};
            for (int half = 0; half < 2; ++half) {
                const int y = py + half;
                if (inLetter(px, y)) {
                    pixels[half] = shades[y];
                } else if (inLetter(px - 1, y - 1)) {
                    pixels[half] = shadow;
                } else {
                    pixels[half] = kBlack;
                }
            }
            putPixels(page, topRow + py / 2, left + px, pixels[0], pixels[1]);
        }
    }
}

// ---- A ringed planet in half-cell pixels -------------------------------------------------

// The planet's colour at a point, or black for open space. x and y are in planet radii.
uint8_t planetPixel(double x, double y) {
    constexpr double kTilt = -0.26;
    constexpr double kOpening = 0.24;
    const double u = x * std::cos(kTilt) + y * std::sin(kTilt);
    const double w = (-x * std::sin(kTilt) + y * std::cos(kTilt)) / kOpening;
    const double ringR = std::hypot(u, w);
    const bool inRing = ringR > 1.30 && ringR < 1.92 && !(ringR > 1.62 && ringR < 1.70);
    const uint8_t ringColour = ringR < 1.62 ? kWhite : kLightGrey;
    const double d2 = x * x + y * y;
    if (d2 < 1.0) {
        if (inRing && w > 0) return ringColour;  // the near side of the rings
        const double z = std::sqrt(1.0 - d2);
        const double light = -0.62 * x - 0.45 * y + 0.64 * z;
        const double latitude = -x * std::sin(kTilt) + y * std::cos(kTilt);
        // Belts from north to south, each with its sunlit and its shaded colour.
        static constexpr uint8_t kBelts[][2] = {
            {kLightRed, kRed}, {kYellow, kBrown}, {kBrown, kRed}, {kYellow, kBrown},
            {kLightRed, kRed}, {kYellow, kBrown}, {kBrown, kRed}};
        const int belt = std::clamp(static_cast<int>((latitude + 1.0) * 3.5), 0, 6);
        // The rings' shadow falls across the planet just above its equator.
        const bool ringShadow = latitude > -0.36 && latitude < -0.22 && x > -0.45;
        if (light > 0.93 && !ringShadow) return kWhite;  // the glint of the sun
        if (light > 0.40 && !ringShadow) return kBelts[belt][0];
        if (light > 0.08) return kBelts[belt][1];
        return kDarkGrey;
    }
    if (inRing) {
        // Behind the planet, on the side away from the sun, the rings lie in its shadow.
        const bool shadowed = w < 0 && u > 0.0 && u < 1.05;
        return shadowed ? static_cast<uint8_t>(kDarkGrey) : ringColour;
    }
    return kBlack;
}

void drawPlanet(Page& page, int top, int left, int columns, int rows, double radiusColumns) {
    const double cx = columns / 2.0;
    const double cy = rows;  // in half rows, which are about as tall as a column is wide
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            std::array<uint8_t, 2> pixels{};
            for (int half = 0; half < 2; ++half) {
                const double x = (column + 0.5 - cx) / radiusColumns;
                const double y = (row * 2 + half + 0.5 - cy) / radiusColumns;
                pixels[half] = planetPixel(x, y);
            }
            putPixels(page, top + row, left + column, pixels[0], pixels[1]);
        }
    }
}

// ---- Frames ------------------------------------------------------------------------------

void singleBox(Page& page, int top, int left, int bottom, int right, uint8_t attribute) {
    for (int column = left + 1; column < right; ++column) {
        page.put(top, column, kSingleH, attribute);
        page.put(bottom, column, kSingleH, attribute);
    }
    for (int row = top + 1; row < bottom; ++row) {
        page.put(row, left, kSingleV, attribute);
        page.put(row, right, kSingleV, attribute);
    }
    page.put(top, left, kSingleTopLeft, attribute);
    page.put(top, right, kSingleTopRight, attribute);
    page.put(bottom, left, kSingleBottomLeft, attribute);
    page.put(bottom, right, kSingleBottomRight, attribute);
}

void doubleBox(Page& page, int top, int left, int bottom, int right, uint8_t attribute) {
    for (int column = left + 1; column < right; ++column) {
        page.put(top, column, kDoubleH, attribute);
        page.put(bottom, column, kDoubleH, attribute);
    }
    for (int row = top + 1; row < bottom; ++row) {
        page.put(row, left, kDoubleV, attribute);
        page.put(row, right, kDoubleV, attribute);
    }
    page.put(top, left, kDoubleTopLeft, attribute);
    page.put(top, right, kDoubleTopRight, attribute);
    page.put(bottom, left, kDoubleBottomLeft, attribute);
    page.put(bottom, right, kDoubleBottomRight, attribute);
}

// ---- The prompt page ---------------------------------------------------------------------

constexpr std::array<uint8_t, kGlyphHeight> kTitleShades = {
    kWhite, kWhite, kWhite, kLightCyan, kLightCyan, kCyan, kCyan, kLightBlue, kBlue, kBlue};

Page layOutPromptPage() {
    Page page;
    // Everything sits on black; row 25 is left to the prompt.
    sprinkleStars(page, 1, 24, 901, 0.05);
    page.fill(2, 4, 7, 77, ' ', on(kLightGrey, kBlack));
    drawTitle(page, 2, "STARSHOW", kTitleShades, kDarkGrey);

    const std::string_view subtitle =
        "\xfa\xf9 a flight through the stars for your VGA screen \xf9\xfa";
    page.fill(8, page.centredColumn(subtitle) - 1, 8,
              page.centredColumn(subtitle) + static_cast<int>(subtitle.size()), ' ',
              on(kLightGrey, kBlack));
    page.centred(8, subtitle, on(kYellow, kBlack));

    constexpr int kBoxTop = 10, kBoxBottom = 20, kBoxLeft = 7, kBoxRight = 74;
    page.fill(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, ' ', on(kLightGrey, kBlue));
    doubleBox(page, kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, on(kLightCyan, kBlue));
    page.centred(kBoxTop, " \xae What it does \xaf ", on(kYellow, kBlue));
    struct Feature {
        std::string_view lead;
        std::string_view rest;
    };
    constexpr Feature kFeatures[] = {
        {"Your picture", " in 256 colours, developed out of white light"},
        {"Three layers", " of stars flying behind every part of your art"},
        {"Palette magic", ": fades, a white-hot flash-out, clean cuts"},
        {"Text screens", " crunched to a third of their size"},
        {"No setup", ": one small program for any VGA PC, no files"},
    };
    int row = kBoxTop + 2;
    for (const Feature& feature : kFeatures) {
        page.put(row, kBoxLeft + 4, kPointer, on(kLightRed, kBlue));
        page.text(row, kBoxLeft + 6, feature.lead, on(kWhite, kBlue));
        page.text(row, kBoxLeft + 6 + static_cast<int>(feature.lead.size()), feature.rest,
                  on(kLightGrey, kBlue));
        ++row;
    }
    ++row;
    page.put(row, kBoxLeft, kDoubleTeeLeft, on(kLightCyan, kBlue));
    for (int column = kBoxLeft + 1; column < kBoxRight; ++column) {
        page.put(row, column, kSingleH, on(kCyan, kBlue));
    }
    page.put(row, kBoxRight, kDoubleTeeRight, on(kLightCyan, kBlue));
    page.centred(row + 1, "Shop windows \xf9 trade fairs \xf9 reception desks \xf9 club nights",
                 on(kLightCyan, kBlue));

    const std::string_view call = "\x0f Put your own pictures among the stars! \x0f";
    page.fill(22, page.centredColumn(call) - 1, 22,
              page.centredColumn(call) + static_cast<int>(call.size()), ' ',
              on(kLightGrey, kBlack));
    page.centred(22, call, on(kWhite, kBlack));
    page.put(22, page.centredColumn(call), kSun, on(kYellow, kBlack) | kBlink);
    page.put(22, page.centredColumn(call) + static_cast<int>(call.size()) - 1, kSun,
             on(kYellow, kBlack) | kBlink);

    const std::string_view family =
        "THE DISPLAY COLLECTION \xc4 SCROLLER \xfe STARSHOW \xfe PICSHOW \xfe SELFVIEW";
    const int familyColumn = page.centredColumn(family);
    page.fill(24, familyColumn - 1, 24, familyColumn + static_cast<int>(family.size()), ' ',
              on(kLightGrey, kBlack));
    page.centred(24, family, on(kDarkGrey, kBlack));
    page.text(24, familyColumn, "THE DISPLAY COLLECTION", on(kLightBlue, kBlack));
    page.text(24, familyColumn + static_cast<int>(family.find("STARSHOW")), "STARSHOW",
              on(kWhite, kBlack));
    return page;
}

// ---- The closing page --------------------------------------------------------------------

Page layOutClosingPage() {
    Page page;
    sprinkleStars(page, 1, 19, 911, 0.04);
    drawPlanet(page, 1, 1, 38, 18, 10.5);

    constexpr int kLeft = 39, kRight = 78, kTop = 2, kBottom = 17;
    page.fill(kTop, kLeft, kBottom, kRight, ' ', on(kLightGrey, kBlack));
    singleBox(page, kTop, kLeft, kBottom, kRight, on(kBlue, kBlack));
    page.text(kTop, kLeft + 2, " Credits ", on(kLightCyan, kBlack));
    page.text(4, kLeft + 3, "STARSHOW", on(kWhite, kBlack));
    page.text(4, kLeft + 12, "\xc4 The Display Collection", on(kLightBlue, kBlack));
    struct Credit {
        std::string_view role;
        std::string_view name;
    };
    constexpr Credit kCredits[] = {
        {"Picture", "planetrise at Colony 7"},
        {"Stars", "108 in three layers"},
        {"Screens", "crunched text art"},
        {"Program", "the ARTPACK team"},
    };
    int row = 6;
    for (const Credit& credit : kCredits) {
        const std::string dots(11 - credit.role.size(), '.');
        page.text(row, kLeft + 3, credit.role, on(kYellow, kBlack));
        page.text(row, kLeft + 3 + static_cast<int>(credit.role.size()), " " + dots,
                  on(kDarkGrey, kBlack));
        page.text(row, kLeft + 16, credit.name, on(kLightGrey, kBlack));
        ++row;
    }
    page.text(12, kLeft + 3, "Thank you for watching!", on(kWhite, kBlack));
    page.put(12, kLeft + 27, kSun, on(kYellow, kBlack) | kBlink);
    page.text(14, kLeft + 3, "Ask your dealer for the whole", on(kLightCyan, kBlack));
    page.text(15, kLeft + 3, "Display Collection: four shows", on(kLightCyan, kBlack));
    page.text(16, kLeft + 3, "for one small price.", on(kLightCyan, kBlack));

    const std::string_view farewell = "\xfa\xfa\xf9 see you among the stars \xf9\xfa\xfa";
    page.fill(19, page.centredColumn(farewell) - 1, 19,
              page.centredColumn(farewell) + static_cast<int>(farewell.size()), ' ',
              on(kLightGrey, kBlack));
    page.centred(19, farewell, on(kLightBlue, kBlack));
    return page;
}

// ---- ANSI output -------------------------------------------------------------------------

// ANSI colour numbers for attribute colours: the same bits in the other order.
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

std::string graphicsFor(uint8_t attribute) {
    std::string sequence = "\x1b[0";
    if (attribute & 0x08) sequence += ";1";
    if (attribute & kBlink) sequence += ";5";
    sequence += ";3" + std::to_string(kAnsiColour[attribute & 0x07]);
    sequence += ";4" + std::to_string(kAnsiColour[(attribute >> 4) & 0x07]) + "m";
    return sequence;
}

// Rows are written up to their last cell that is not a space on 07h; the rest of the screen
// is left as the clear screen at the start makes it.
std::string toAnsi(const TextScreen& screen, int restRow) {
    std::string out = "\x1b[0m\x1b[2J";
    for (int row = 0; row < kScreenRows; ++row) {
        int end = kScreenColumns;
        while (end > 0 && screen.character(row, end - 1) == content::kBlankCharacter &&
               screen.attribute(row, end - 1) == content::kDefaultAttribute) {
            --end;
        }
        if (end == 0) continue;
        out += "\x1b[" + std::to_string(row + 1) + ";1H";
        int current = -1;
        for (int column = 0; column < end; ++column) {
            const uint8_t attribute = screen.attribute(row, column);
            if (attribute != current) out += graphicsFor(attribute);
            current = attribute;
            out += static_cast<char>(screen.character(row, column));
        }
    }
    out += "\x1b[0m\x1b[" + std::to_string(restRow) + ";1H\x1a";
    return out;
}

void writeAnsi(const char* path, const Page& page, int restRow) {
    const std::string ansi = toAnsi(page.screen(), restRow);
    content::writeFileAtomically(
        path, std::span(reinterpret_cast<const uint8_t*>(ansi.data()), ansi.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: artgen-starshow-screens PROMPT.ans CLOSING.ans\n";
        return 2;
    }
    try {
        writeAnsi(argv[1], layOutPromptPage(), 25);
        writeAnsi(argv[2], layOutClosingPage(), 21);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
