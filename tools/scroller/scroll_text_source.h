#pragma once
// The scroll-text source: plain text in which every ordinary character is a glyph byte and
// codes are written in braces:
//
//   {SPEED_UP} {SLOW_DOWN} {RESTART} {CYCLE_END} {CYCLE_FREEZE}
//   {CYCLE_START first end delay} {COLOUR_COPY first end to} {0xNN} (any byte)
//
// Line breaks are not part of the text (write the spaces you want), and a line that starts
// with '#' is a comment.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace scroller_tool {

struct ScrollTextSource {
    struct Place {
        int line = 0;
        int column = 0;
    };
    std::string source;
    std::vector<uint8_t> bytes;
    std::vector<Place> places;  // where each byte was written

    // "FILE:LINE:COLUMN" of byte i, or "FILE: end of text" past the last byte.
    std::string placeOf(size_t index) const;
};

// Errors (InputError) name the file, line and column.
ScrollTextSource parseScrollText(const std::string& text, const std::string& source);
ScrollTextSource readScrollText(const std::filesystem::path& path);

}  // namespace scroller_tool
