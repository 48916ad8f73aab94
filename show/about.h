#pragma once
// What each program shows and what ends it: its --help opening and the show's listing.

namespace about {

inline constexpr const char* kScroller =
    "scroller: a 320x200 picture with a text scrolling across it in cycling colours. Esc,\n"
    "keypad minus or keypad plus ends the show; it then leaves its text screen.";
inline constexpr const char* kStarshow =
    "starshow: a picture develops out of white and stars drift through its dark parts until a\n"
    "key is pressed; it flashes out, shows a text screen with \"Press Any Key To Continue\"\n"
    "(a second key) and leaves a closing text screen. Ctrl+Break ends it at any time.";
inline constexpr const char* kPicshow =
    "picshow: a 320x200 picture until a key is pressed; it is wiped away row by row and a text\n"
    "screen is left.";
inline constexpr const char* kSelfview =
    "selfview: its picture on the display card it finds (or that /CGA, /EGA, /VGA, /HER, /PAR,\n"
    "/ATI, /TRI, /TNG names), until a key, or for /Wnn seconds; '?' prints its own help.";

}  // namespace about
