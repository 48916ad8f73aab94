// artgen-scroller-font: draws scroller's font sheet, bold block letters shaded top to bottom
// in the colours 2 to 12 with a drop shadow in colour 14, as a 320x200 indexed PNG.
//
//   artgen-scroller-font OUT.png
//
// Every glyph is a 7x7 pattern of 3x3 pixel blocks (21x21 pixels) in its 24x24 cell, one
// pixel in from the cell's left and top edges, so that its shadow ends before the cell's last
// row and column; convex block corners are cut to round the shapes.

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "artgen/generator.h"
#include "content/indexed_image.h"
#include "glyph_colours.h"

namespace {

constexpr int kWidthPx = 320;
constexpr int kHeightPx = 200;
constexpr int kCellPx = 24;
constexpr int kCellOriginPx = 1;
constexpr int kBlockPx = 3;
constexpr int kGridBlocks = 7;
constexpr int kGlyphPx = kBlockPx * kGridBlocks;  // 21
constexpr int kGlyphInsetPx = 1;                  // blank first column and row of the cell
constexpr uint8_t kShadowColour = 14;
constexpr int kBodyColours = 6;  // 2, 4, ..., 12 from top to bottom

struct Glyph {
    char character;
    std::array<std::string_view, kGridBlocks> rows;
};

// clang-format off
constexpr Glyph kGlyphs[] = {
    {'A', {".#####.", "##...##", "##...##", "#######", "##...##", "##...##", "##...##"}},
    {'B', {"######.", "##...##", "##...##", "######.", "##...##", "##...##", "######."}},
    {'C', {".#####.", "##...##", "##.....", "##.....", "##.....", "##...##", ".#####."}},
    {'D', {"#####..", "##..##.", "##...##", "##...##", "##...##", "##..##.", "#####.."}},
    {'E', {"#######", "##.....", "##.....", "#####..", "##.....", "##.....", "#######"}},
    {'F', {"#######", "##.....", "##.....", "#####..", "##.....", "##.....", "##....."}},
    {'G', {".#####.", "##...##", "##.....", "##.####", "##...##", "##...##", ".#####."}},
    {'H', {"##...##", "##...##", "##...##", "#######", "##...##", "##...##", "##...##"}},
    {'I', {".#####.", "..###..", "..###..", "..###..", "..###..", "..###..", ".#####."}},
    {'J', {"...####", ".....##", ".....##", ".....##", "##...##", "##...##", ".#####."}},
    {'K', {"##...##", "##..##.", "##.##..", "####...", "##.##..", "##..##.", "##...##"}},
    {'L', {"##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "#######"}},
    {'M', {"##...##", "###.###", "#######", "##.#.##", "##...##", "##...##", "##...##"}},
    {'N', {"##...##", "###..##", "####.##", "##.####", "##..###", "##...##", "##...##"}},
    {'O', {".#####.", "##...##", "##...##", "##...##", "##...##", "##...##", ".#####."}},
    {'P', {"######.", "##...##", "##...##", "######.", "##.....", "##.....", "##....."}},
    {'Q', {".#####.", "##...##", "##...##", "##...##", "##.#.##", "##..##.", ".###.##"}},
    {'R', {"######.", "##...##", "##...##", "######.", "##.##..", "##..##.", "##...##"}},
    {'S', {".#####.", "##...##", "##.....", ".#####.", ".....##", "##...##", ".#####."}},
    {'T', {"#######", "..###..", "..###..", "..###..", "..###..", "..###..", "..###.."}},
    {'U', {"##...##", "##...##", "##...##", "##...##", "##...##", "##...##", ".#####."}},
    {'V', {"##...##", "##...##", "##...##", "##...##", ".##.##.", "..###..", "...#..."}},
    {'W', {"##...##", "##...##", "##...##", "##.#.##", "#######", "###.###", "##...##"}},
    {'X', {"##...##", "##...##", ".##.##.", "..###..", ".##.##.", "##...##", "##...##"}},
    {'Y', {"##...##", "##...##", ".##.##.", "..###..", "..###..", "..###..", "..###.."}},
    {'Z', {"#######", ".....##", "....##.", "...##..", "..##...", ".##....", "#######"}},
    {'0', {".#####.", "##...##", "##..###", "##.#.##", "###..##", "##...##", ".#####."}},
    {'1', {"...##..", "..###..", ".####..", "...##..", "...##..", "...##..", ".######"}},
    {'2', {".#####.", "##...##", ".....##", "..####.", ".##....", "##.....", "#######"}},
    {'3', {".#####.", "##...##", ".....##", "..####.", ".....##", "##...##", ".#####."}},
    {'4', {"...###.", "..####.", ".##.##.", "##..##.", "#######", "....##.", "....##."}},
    {'5', {"#######", "##.....", "######.", ".....##", ".....##", "##...##", ".#####."}},
    {'6', {".#####.", "##.....", "##.....", "######.", "##...##", "##...##", ".#####."}},
    {'7', {"#######", ".....##", "....##.", "...##..", "..##...", "..##...", "..##..."}},
    {'8', {".#####.", "##...##", "##...##", ".#####.", "##...##", "##...##", ".#####."}},
    {'9', {".#####.", "##...##", "##...##", ".######", ".....##", ".....##", ".#####."}},
    {'!', {"..###..", "..###..", "..###..", "..###..", "..###..", ".......", "..###.."}},
    {'?', {".#####.", "##...##", ".....##", "...###.", "..##...", ".......", "..##..."}},
    {'*', {".......", ".#.#.#.", "..###..", "#######", "..###..", ".#.#.#.", "......."}},
    {'(', {"...##..", "..##...", ".##....", ".##....", ".##....", "..##...", "...##.."}},
    {')', {"..##...", "...##..", "....##.", "....##.", "....##.", "...##..", "..##..."}},
    {',', {".......", ".......", ".......", "..###..", "..###..", "...##..", "..##..."}},
    {'.', {".......", ".......", ".......", ".......", ".......", "..###..", "..###.."}},
    {' ', {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
};
// clang-format on

// The cell of each character, in the order the sheet holds them.
constexpr std::array<std::string_view, 4> kSheetRows = {"ABCDEFGHIJKLM", "NOPQRSTUVWXYZ",
                                                        "0123456789!?", "*(),. "};

const Glyph& glyphOf(char c) {
    for (const Glyph& g : kGlyphs) {
        if (g.character == c) return g;
    }
    throw std::runtime_error(std::string("no pattern for '") + c + "'");
}

bool blockSet(const Glyph& g, int bx, int by) {
    if (bx < 0 || by < 0 || bx >= kGridBlocks || by >= kGridBlocks) return false;
    return g.rows[by][bx] == '#';
}

// Whether pixel (x, y) of the 21x21 glyph is inked: its block is set, and it is not the outer
// corner pixel of a convex block corner.
bool inked(const Glyph& g, int x, int y) {
    const int bx = x / kBlockPx;
    const int by = y / kBlockPx;
    if (!blockSet(g, bx, by)) return false;
    const int ix = x % kBlockPx;
    const int iy = y % kBlockPx;
    const int dx = ix == 0 ? -1 : (ix == kBlockPx - 1 ? 1 : 0);
    const int dy = iy == 0 ? -1 : (iy == kBlockPx - 1 ? 1 : 0);
    if (dx == 0 || dy == 0) return true;
    return blockSet(g, bx + dx, by) || blockSet(g, bx, by + dy) || blockSet(g, bx + dx, by + dy);
}

uint8_t bodyColour(int y) {
    return static_cast<uint8_t>(2 + 2 * (y * kBodyColours / kGlyphPx));
}

void drawGlyph(content::IndexedImage& sheet, const Glyph& g, int cellX, int cellY) {
    const int left = cellX + kGlyphInsetPx;
    const int top = cellY + kGlyphInsetPx;
    // Shadow first, one pixel down and right; the body covers it where they overlap.
    for (int y = 0; y < kGlyphPx; ++y) {
        for (int x = 0; x < kGlyphPx; ++x) {
            if (inked(g, x, y)) sheet.at(left + x + 1, top + y + 1) = kShadowColour;
        }
    }
    for (int y = 0; y < kGlyphPx; ++y) {
        for (int x = 0; x < kGlyphPx; ++x) {
            if (inked(g, x, y)) sheet.at(left + x, top + y) = bodyColour(y);
        }
    }
}

content::IndexedImage draw() {
    content::IndexedImage sheet = artgen::blankImage(kWidthPx, kHeightPx);
    // The sheet shows the glyphs in the colours the picture gives them.
    artgen::RampPalette palette;
    palette.addSolid(scroller_art::kBandBackground);
    palette.addSolid({0, 0, 0});
    scroller_art::addGlyphColours(palette);
    sheet.palette = palette.entries();
    for (size_t j = 0; j < kSheetRows.size(); ++j) {
        for (size_t i = 0; i < kSheetRows[j].size(); ++i) {
            drawGlyph(sheet, glyphOf(kSheetRows[j][i]),
                      kCellOriginPx + kCellPx * static_cast<int>(i),
                      kCellOriginPx + kCellPx * static_cast<int>(j));
        }
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    return artgen::runGenerator(
        argc, argv, "artgen-scroller-font", {"OUT.png"},
        [](const auto& paths) { content::writeIndexedPng(paths[0], draw()); });
}
