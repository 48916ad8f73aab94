#include "video/fonts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "video/fontgen/psf_font.h"

namespace pc {
namespace {

using Glyph = std::vector<uint8_t>;

struct Font {
    const char* name;
    const uint8_t* glyphs;
    int height;
    const char* cp850Source;  // the console font the set was made from, if not the 8x16 one

    Glyph glyph(int ch) const { return Glyph(glyphs + ch * height, glyphs + (ch + 1) * height); }
};

const Font k8x14 = {"8x14", kFont8x14.data(), 14, "/usr/share/consolefonts/cp850-8x14.psf.gz"};
const Font k8x8 = {"8x8", kFont8x8.data(), 8, "/usr/share/consolefonts/cp850-8x8.psf.gz"};
const Font kVga = {"8x16", kVgaFont8x16.data(), 16, nullptr};

Glyph sourceGlyph(const Font& font, int ch) {
    const fontgen::PsfFont source = fontgen::loadPsf(font.cp850Source, font.height);
    const uint8_t* g = source.glyph(static_cast<size_t>(ch));
    return Glyph(g, g + font.height);
}

bool blank(const Glyph& g) {
    for (uint8_t row : g)
        if (row) return false;
    return true;
}

// Rows where the leftmost (mask 0x80) or rightmost (0x01) pixel is set, one bit a row.
uint32_t edge(const Glyph& g, uint8_t mask) {
    uint32_t rows = 0;
    for (size_t r = 0; r < g.size(); ++r)
        if (g[r] & mask) rows |= 1u << r;
    return rows;
}

TEST(Fonts, CharactersOfCodePage850AreTheConsoleFontsGlyphs) {
    const struct {
        int ch, cp850;
    } cases[] = {
        {0x01, 0x01},  // ☺
        {0x41, 0x41},  // A
        {0x67, 0x67},  // g
        {0x7F, 0x7F},  // ⌂
        {0x80, 0x80},  // Ç
        {0x9C, 0x9C},  // £
        {0xB0, 0xB0},  // ░
        {0xBA, 0xBA},  // ║
        {0xC9, 0xC9},  // ╔
        {0xCD, 0xCD},  // ═
        {0xDF, 0xDF},  // ▀
        {0xE1, 0xE1},  // ß
        {0xE6, 0xE6},  // µ
        {0xFE, 0xFE},  // ■
        {0x9B, 0xBD},  // ¢, elsewhere in code page 850
        {0x9D, 0xBE},  // ¥, likewise
    };
    for (const Font& font : {k8x14, k8x8})
        for (const auto& c : cases)
            EXPECT_EQ(font.glyph(c.ch), sourceGlyph(font, c.cp850))
                << font.name << " character " << c.ch;
}

TEST(Fonts, CharactersCodePage850LacksAreRowsOfTheVgaGlyph) {
    // ₧ ⌐ ╡ ╪ ▌ α π ∞ √: code page 850 has other characters at these positions.
    const int cases[] = {0x9E, 0xA9, 0xB5, 0xD8, 0xDD, 0xE0, 0xE3, 0xEC, 0xFB};
    for (const Font& font : {k8x14, k8x8}) {
        for (int ch : cases) {
            SCOPED_TRACE(std::string(font.name) + " character " + std::to_string(ch));
            const Glyph g = font.glyph(ch);
            EXPECT_FALSE(blank(g));
            EXPECT_NE(g, sourceGlyph(font, ch));
            // Every row, in order, is one of the 8x16 glyph's rows.
            const Glyph tall = kVga.glyph(ch);
            size_t from = 0;
            for (uint8_t row : g) {
                while (from < tall.size() && tall[from] != row) ++from;
                EXPECT_LT(from, tall.size()) << "row " << int{row} << " is not in the 8x16 glyph";
                ++from;
            }
        }
    }
}

TEST(Fonts, MadeUpLinesJoinTheFontsOwn) {
    // Each edge must carry the line of the font's own glyph named for it: its left and right
    // edges those of ─ or ═, its top and bottom rows those of │ or ║, or nothing (glyph 0).
    constexpr int kNo = 0x00, kH1 = 0xC4, kH2 = 0xCD, kV1 = 0xB3, kV2 = 0xBA;
    const struct {
        int ch, left, right, top, bottom;
    } cases[] = {
        {0xB5, kH2, kNo, kV1, kV1},  // ╡
        {0xB6, kH1, kNo, kV2, kV2},  // ╢
        {0xB7, kH1, kNo, kNo, kV2},  // ╖
        {0xB8, kH2, kNo, kNo, kV1},  // ╕
        {0xBD, kH1, kNo, kV2, kNo},  // ╜
        {0xBE, kH2, kNo, kV1, kNo},  // ╛
        {0xC6, kNo, kH2, kV1, kV1},  // ╞
        {0xC7, kNo, kH1, kV2, kV2},  // ╟
        {0xCF, kH2, kH2, kV1, kNo},  // ╧
        {0xD0, kH1, kH1, kV2, kNo},  // ╨
        {0xD1, kH2, kH2, kNo, kV1},  // ╤
        {0xD2, kH1, kH1, kNo, kV2},  // ╥
        {0xD3, kNo, kH1, kV2, kNo},  // ╙
        {0xD4, kNo, kH2, kV1, kNo},  // ╘
        {0xD5, kNo, kH2, kNo, kV1},  // ╒
        {0xD6, kNo, kH1, kNo, kV2},  // ╓
        {0xD7, kH1, kH1, kV2, kV2},  // ╫
        {0xD8, kH2, kH2, kV1, kV1},  // ╪
    };
    for (const Font& font : {k8x14, k8x8}) {
        const int last = font.height - 1;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(font.name) + " character " + std::to_string(c.ch));
            const Glyph g = font.glyph(c.ch);
            EXPECT_EQ(edge(g, 0x80), edge(font.glyph(c.left), 0x80));
            EXPECT_EQ(edge(g, 0x01), edge(font.glyph(c.right), 0x01));
            EXPECT_EQ(g[0], font.glyph(c.top)[0]);
            EXPECT_EQ(g[last], font.glyph(c.bottom)[last]);
        }
        SCOPED_TRACE(font.name);
        // ▌ and ▐ split █ between them; ⌠ runs on into ⌡ below it.
        for (int r = 0; r <= last; ++r) {
            EXPECT_EQ(font.glyph(0xDD)[r] & font.glyph(0xDE)[r], 0) << "row " << r;
            EXPECT_EQ(font.glyph(0xDD)[r] | font.glyph(0xDE)[r], font.glyph(0xDB)[r])
                << "row " << r;
        }
        EXPECT_NE(font.glyph(0xF4)[last], 0);
        EXPECT_EQ(font.glyph(0xF4)[last], font.glyph(0xF5)[0]);
    }
}

TEST(Fonts, SpacesAreBlankAndPrintableAsciiDistinctInk) {
    for (const Font& font : {kVga, k8x14, k8x8}) {
        SCOPED_TRACE(font.name);
        for (int ch : {0x00, 0x20, 0xFF}) EXPECT_TRUE(blank(font.glyph(ch))) << "character " << ch;
        for (int ch = 0x21; ch <= 0x7E; ++ch) {
            EXPECT_FALSE(blank(font.glyph(ch))) << "character " << ch;
            for (int other = 0x21; other < ch; ++other)
                EXPECT_NE(font.glyph(ch), font.glyph(other))
                    << "characters " << other << ", " << ch;
        }
    }
}

}  // namespace
}  // namespace pc
