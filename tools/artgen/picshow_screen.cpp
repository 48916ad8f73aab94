// artgen-picshow-screen: writes the ANSI text screen picshow shows after its picture, an
// advertising and credits page for the package.
//
//   artgen-picshow-screen OUT.ans
//
// The page is laid out as cells first, then written as ANSI with a cursor position at the
// start of every row, so full 80-column rows never rely on the automatic wrap.

#include <array>
#include <string_view>

#include "artgen/generator.h"
#include "artgen/text_page.h"

namespace {

using namespace artgen;

constexpr int kFirstRow = 1;  // rows and columns count from 1 on this page
constexpr int kLastRow = 22;  // rows 23-25 stay blank for the DOS prompt
constexpr uint8_t kPage = on(kLightGrey, kBlue);
constexpr uint8_t kFrame = on(kLightCyan, kBlue);

// The title in big letters: each '#' becomes two full blocks, so the letters keep their shape
// on cells twice as tall as they are wide.
constexpr int kTitleRows = 5;
constexpr std::array<std::array<std::string_view, kTitleRows>, 7> kTitle = {{
    {".##.", "#..#", "####", "#..#", "#..#"},  // A
    {"###.", "#..#", "###.", "#.#.", "#..#"},  // R
    {"####", ".##.", ".##.", ".##.", ".##."},  // T
    {"###.", "#..#", "###.", "#...", "#..."},  // P
    {".##.", "#..#", "####", "#..#", "#..#"},  // A
    {".###", "#...", "#...", "#...", ".###"},  // C
    {"#..#", "#.#.", "##..", "#.#.", "#..#"},  // K
}};
constexpr int kLetterColumns = 8;
constexpr int kLetterGapColumns = 2;
// Sunset colours from the top of the letters down, as in the picture before this page.
constexpr std::array<uint8_t, kTitleRows> kTitleShades = {
    on(kYellow, kBlue), on(kYellow, kBlue), on(kLightRed, kBlue), on(kLightMagenta, kBlue),
    on(kMagenta, kBlue)};
constexpr uint8_t kTitleShadow = on(kBlack, kBlue);

bool titleCovers(int titleRow, int titleColumn) {
    if (titleRow < 0 || titleRow >= kTitleRows || titleColumn < 0) return false;
    const int letter = titleColumn / (kLetterColumns + kLetterGapColumns);
    const int within = titleColumn % (kLetterColumns + kLetterGapColumns);
    if (letter >= static_cast<int>(kTitle.size()) || within >= kLetterColumns) return false;
    return kTitle[letter][titleRow][within / 2] == '#';
}

// The letters cast a shadow half a cell down and one column right: on the cells they leave
// free, half blocks draw whichever halves the shadow falls on.
void drawTitle(Page& page, int topRow) {
    const int width =
        static_cast<int>(kTitle.size()) * (kLetterColumns + kLetterGapColumns) - kLetterGapColumns;
    const int leftColumn = (content::kScreenColumns - width) / 2 + 1;
    for (int row = 0; row <= kTitleRows; ++row) {
        for (int column = 0; column <= width; ++column) {
            const int screenRow = topRow + row;
            const int screenColumn = leftColumn + column;
            if (titleCovers(row, column)) {
                page.put(screenRow, screenColumn, kFullBlock, kTitleShades[row]);
                continue;
            }
            const bool upper = titleCovers(row - 1, column - 1);
            const bool lower = titleCovers(row, column - 1);
            if (upper || lower) {
                const uint8_t character = upper && lower ? kFullBlock
                                          : upper        ? kUpperHalfBlock
                                                         : kLowerHalfBlock;
                page.put(screenRow, screenColumn, character, kTitleShadow);
            }
        }
    }
}

void drawFrame(Page& page) {
    page.fill(kFirstRow, 1, kLastRow, content::kScreenColumns, ' ', kPage);
    page.box(kFirstRow, 1, kLastRow, content::kScreenColumns, kDoubleLines, kFrame);
}

void drawDivider(Page& page, int row) {
    page.put(row, 1, kDoubleToSingleLeft, kFrame);
    page.fill(row, 2, row, content::kScreenColumns - 1, kSingleHorizontal, on(kCyan, kBlue));
    page.put(row, content::kScreenColumns, kDoubleToSingleRight, kFrame);
}

struct Program {
    std::string_view name;
    std::string_view description;
};

constexpr Program kPrograms[] = {
    {"SCROLLER", "a scroll-text intro to open your show in style"},
    {"STARSHOW", "a picture show flying through a field of stars"},
    {"PICSHOW ", "a picture show that closes with a smooth wipe"},
    {"SELFVIEW", "a picture viewer that carries its own picture"},
};

Page layOut() {
    Page page;
    drawFrame(page);
    page.centred(kFirstRow, " \xae The Display Collection \xaf ", on(kYellow, kBlue));
    drawTitle(page, 3);
    page.centred(9, "Full-screen colour displays for your VGA PC", on(kLightCyan, kBlue));
    drawDivider(page, 10);

    const int nameColumn = 12;
    for (size_t i = 0; i < std::size(kPrograms); ++i) {
        const int row = 12 + static_cast<int>(i);
        page.put(row, nameColumn - 3, kSquareBullet, on(kYellow, kBlue));
        page.text(row, nameColumn, kPrograms[i].name, on(kWhite, kBlue));
        page.text(row, nameColumn + 10, "\xc4 ", on(kCyan, kBlue));
        page.text(row, nameColumn + 12, kPrograms[i].description, kPage);
    }
    drawDivider(page, 17);

    page.centred(18, "Shop windows, trade fairs, waiting rooms: let your screen do the talking!",
                 on(kLightGreen, kBlue));
    const std::string_view thanks = "Thank you for watching!";
    page.centred(20, thanks, on(kWhite, kBlue));
    const int thanksColumn = Page::centredColumn(thanks);
    const uint8_t twinkle = on(kYellow, kBlue) | content::kBlinkBit;
    const int afterThanks = thanksColumn + static_cast<int>(thanks.size());
    page.put(20, thanksColumn - 4, kSunCharacter, twinkle);
    page.put(20, afterThanks + 1, kHeart, on(kLightRed, kBlue));
    page.put(20, afterThanks + 4, kSunCharacter, twinkle);
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    return artgen::runGenerator(
        argc, argv, "artgen-picshow-screen", {"OUT.ans"},
        [](const auto& paths) { artgen::writeAnsi(paths[0], layOut(), kLastRow + 1); });
}
