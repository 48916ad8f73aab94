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
#include <string>
#include <string_view>

#include "artgen/generator.h"
#include "artgen/noise.h"
#include "artgen/text_page.h"

namespace {

using namespace artgen;
using content::kBlinkBit;
using content::kScreenColumns;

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
        page.put(row, column, kLowerHalfBlock, on(lower, kBlack));
    } else if (lower == kBlack) {
        page.put(row, column, kUpperHalfBlock, on(upper, kBlack));
    } else if (lower < 8) {
        page.put(row, column, kUpperHalfBlock, on(upper, lower));
    } else {
        page.put(row, column, kLowerHalfBlock, on(lower, upper));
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
            const auto star = starAt(column, row, seed, density);
            if (!star) continue;
            const double kind = *star;
            if (kind < 0.45) {
                page.put(row, column, kSmallDot, on(kDarkGrey, kBlack));
            } else if (kind < 0.75) {
                page.put(row, column, kSmallDot, on(kLightGrey, kBlack));
            } else if (kind < 0.88) {
                page.put(row, column, kBullet, on(kLightBlue, kBlack));
            } else if (kind < 0.96) {
                page.put(row, column, '*', on(kWhite, kBlack));
            } else {
                page.put(row, column, kSunCharacter, on(kWhite, kBlack) | kBlinkBit);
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
    page.box(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, kDoubleLines, on(kLightCyan, kBlue));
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
    page.fill(row, kBoxLeft + 1, row, kBoxRight - 1, kSingleHorizontal, on(kCyan, kBlue));
    page.put(row, kBoxRight, kDoubleTeeRight, on(kLightCyan, kBlue));
    page.centred(row + 1, "Shop windows \xf9 trade fairs \xf9 reception desks \xf9 club nights",
                 on(kLightCyan, kBlue));

    const std::string_view call = "\x0f Put your own pictures among the stars! \x0f";
    page.fill(22, page.centredColumn(call) - 1, 22,
              page.centredColumn(call) + static_cast<int>(call.size()), ' ',
              on(kLightGrey, kBlack));
    page.centred(22, call, on(kWhite, kBlack));
    page.put(22, page.centredColumn(call), kSunCharacter, on(kYellow, kBlack) | kBlinkBit);
    page.put(22, page.centredColumn(call) + static_cast<int>(call.size()) - 1, kSunCharacter,
             on(kYellow, kBlack) | kBlinkBit);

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
    page.box(kTop, kLeft, kBottom, kRight, kSingleLines, on(kBlue, kBlack));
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
    page.put(12, kLeft + 27, kSunCharacter, on(kYellow, kBlack) | kBlinkBit);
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

}  // namespace

int main(int argc, char** argv) {
    return artgen::runGenerator(argc, argv, "artgen-starshow-screens",
                                {"PROMPT.ans", "CLOSING.ans"}, [](const auto& paths) {
                                    artgen::writeAnsi(paths[0], layOutPromptPage(), 25);
                                    artgen::writeAnsi(paths[1], layOutClosingPage(), 21);
                                });
}
