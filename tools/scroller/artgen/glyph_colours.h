#pragma once
// The colours scroller's glyphs are drawn in: palette entries 2 to 14 run from a pale gold at
// the top of a letter through orange to a deep crimson, and 14 is the letters' drop shadow.
// Entry 0 is the background of the band the letters scroll through (the scroller draws colour
// 0 wherever there is no glyph). Both the font sheet and the picture carry these entries.

#include "artgen/ramp_palette.h"

namespace scroller_art {

inline constexpr content::Rgb8 kBandBackground = {10, 6, 34};
inline constexpr int kGlyphFirst = 2;
inline constexpr int kGlyphCount = 13;  // entries 2 to 14

inline artgen::Ramp addGlyphColours(artgen::RampPalette& palette) {
    return palette.add(kGlyphCount, {{0.00, {255, 250, 214}},
                                     {0.20, {255, 226, 96}},
                                     {0.45, {255, 160, 32}},
                                     {0.70, {238, 72, 40}},
                                     {0.84, {186, 24, 74}},
                                     {1.00, {66, 10, 60}}});
}

}  // namespace scroller_art
