// artgen-picshow-screen: writes the ANSI text screen picshow shows after its picture, an
// advertising and credits page for the package.
//
//   artgen-picshow-screen OUT.ans
//
// The page is laid out as cells first, then written as ANSI with a cursor position at the
// start of every row, so full 80-column rows never rely on the automatic wrap.

#include <array>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "content/atomic_file.h"
#include "content/text_screen.h"

namespace {

using content::TextScreen;

// Attribute colours (background << 4 | foreground).
enum Colour : uint8_t {
    kBlack = 0x0,
    kBlue = 0x1,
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
constexpr uint8_t kBlinkBit = 0x80;

constexpr uint8_t on(Colour foreground, Colour background) {
    return static_cast<uint8_t>(background << 4 | foreground);
}

// CP437 characters used on the page.
constexpr uint8_t kDoubleTopLeft = 0xc9;
constexpr uint8_t kDoubleTopRight = 0xbb;
constexpr uint8_t kDoubleBottomLeft = 0xc8;
constexpr uint8_t kDoubleBottomRight = 0xbc;
constexpr uint8_t kDoubleHorizontal = 0xcd;
constexpr uint8_t kDoubleVertical = 0xba;
constexpr uint8_t kDoubleToSingleLeft = 0xc7;  // double vertical meets a single rule
constexpr uint8_t kDoubleToSingleRight = 0xb6;
constexpr uint8_t kSingleHorizontal = 0xc4;
constexpr uint8_t kFullBlock = 0xdb;
constexpr uint8_t kUpperHalfBlock = 0xdf;
constexpr uint8_t kLowerHalfBlock = 0xdc;
constexpr uint8_t kSquareBullet = 0xfe;
constexpr uint8_t kStar = 0x0f;
constexpr uint8_t kHeart = 0x03;

constexpr int kFirstRow = 1;  // rows and columns count from 1 on this page
constexpr int kLastRow = 22;  // rows 23-25 stay blank for the DOS prompt
constexpr uint8_t kPage = on(kLightGrey, kBlue);
constexpr uint8_t kFrame = on(kLightCyan, kBlue);

class Page {
  public:
    void put(int row, int column, uint8_t character, uint8_t attribute) {
        screen_.put(row - 1, column - 1, character, attribute);
    }
    void text(int row, int column, std::string_view text, uint8_t attribute) {
        for (const char c : text) put(row, column++, static_cast<uint8_t>(c), attribute);
    }
    void centred(int row, std::string_view line, uint8_t attribute) {
        text(row, (content::kScreenColumns - static_cast<int>(line.size())) / 2 + 1, line,
             attribute);
    }
    void rule(int row, int fromColumn, int toColumn, uint8_t character, uint8_t attribute) {
        for (int column = fromColumn; column <= toColumn; ++column) {
            put(row, column, character, attribute);
        }
    }
    const TextScreen& screen() const { return screen_; }

  private:
    TextScreen screen_;
};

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
    for (int row = kFirstRow; row <= kLastRow; ++row) {
        page.rule(row, 1, content::kScreenColumns, ' ', kPage);
        page.put(row, 1, kDoubleVertical, kFrame);
        page.put(row, content::kScreenColumns, kDoubleVertical, kFrame);
    }
    page.rule(kFirstRow, 2, content::kScreenColumns - 1, kDoubleHorizontal, kFrame);
    page.rule(kLastRow, 2, content::kScreenColumns - 1, kDoubleHorizontal, kFrame);
    page.put(kFirstRow, 1, kDoubleTopLeft, kFrame);
    page.put(kFirstRow, content::kScreenColumns, kDoubleTopRight, kFrame);
    page.put(kLastRow, 1, kDoubleBottomLeft, kFrame);
    page.put(kLastRow, content::kScreenColumns, kDoubleBottomRight, kFrame);
}

void drawDivider(Page& page, int row) {
    page.put(row, 1, kDoubleToSingleLeft, kFrame);
    page.rule(row, 2, content::kScreenColumns - 1, kSingleHorizontal, on(kCyan, kBlue));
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
    const int thanksColumn = (content::kScreenColumns - static_cast<int>(thanks.size())) / 2 + 1;
    const uint8_t twinkle = on(kYellow, kBlue) | kBlinkBit;
    const int afterThanks = thanksColumn + static_cast<int>(thanks.size());
    page.put(20, thanksColumn - 4, kStar, twinkle);
    page.put(20, afterThanks + 1, kHeart, on(kLightRed, kBlue));
    page.put(20, afterThanks + 4, kStar, twinkle);
    return page;
}

// ANSI colour numbers for attribute colours: the same bits in the other order.
constexpr std::array<int, 8> kAttributeToAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

std::string graphicsFor(uint8_t attribute) {
    std::string sequence = "\x1b[0";
    if (attribute & 0x08) sequence += ";1";
    if (attribute & 0x80) sequence += ";5";
    sequence += ";3" + std::to_string(kAttributeToAnsiColour[attribute & 0x07]);
    sequence += ";4" + std::to_string(kAttributeToAnsiColour[(attribute >> 4) & 0x07]) + "m";
    return sequence;
}

std::string toAnsi(const TextScreen& screen) {
    std::string out = "\x1b[0m\x1b[2J";
    for (int row = kFirstRow; row <= kLastRow; ++row) {
        out += "\x1b[" + std::to_string(row) + ";1H";
        int current = -1;
        for (int column = 0; column < content::kScreenColumns; ++column) {
            const uint8_t attribute = screen.attribute(row - 1, column);
            if (attribute != current) out += graphicsFor(attribute);
            current = attribute;
            out += static_cast<char>(screen.character(row - 1, column));
        }
    }
    // Leave the colours plain and the cursor where the DOS prompt will appear.
    out += "\x1b[0m\x1b[" + std::to_string(kLastRow + 1) + ";1H\x1a";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: artgen-picshow-screen OUT.ans\n";
        return 2;
    }
    try {
        const std::string ansi = toAnsi(layOut().screen());
        content::writeFileAtomically(
            argv[1], std::span(reinterpret_cast<const uint8_t*>(ansi.data()), ansi.size()));
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
