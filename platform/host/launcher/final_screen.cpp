#include "host/launcher/final_screen.h"

#include <cstdio>

#include "host/cp437.h"

namespace pc {

namespace {

std::string sgr(const Rgb& fg, const Rgb& bg) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "\x1b[38;2;%d;%d;%d;48;2;%d;%d;%dm", fg.r, fg.g, fg.b, bg.r,
                  bg.g, bg.b);
    return buf;
}

bool blank(uint8_t ch) {
    return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

}  // namespace

std::string formatFinalScreen(const TextSnapshot& screen, bool ansiColours) {
    std::string out;
    size_t lengthWithoutBlankRows = 0;  // trailing blank rows are left out
    const int lastRow = std::min(screen.cursorRow, screen.rows - 1);
    for (int row = 0; row <= lastRow; ++row) {
        const size_t base = static_cast<size_t>(row) * screen.columns;
        // Trailing blanks go; in colour a blank on a coloured background still shows.
        int end = screen.columns;
        while (end > 0) {
            const uint8_t ch = screen.characters[base + end - 1];
            const uint8_t attr = screen.attributes[base + end - 1];
            const uint8_t background = (attr >> 4) & (screen.blinkEnabled ? 0x07 : 0x0F);
            if (!blank(ch) || (ansiColours && screen.colours[background] != screen.colours[0]))
                break;
            --end;
        }
        int lastAttr = -1;
        for (int col = 0; col < end; ++col) {
            const uint8_t ch = screen.characters[base + col];
            if (ansiColours) {
                const uint8_t attr = screen.attributes[base + col];
                if (attr != lastAttr) {
                    const uint8_t background = (attr >> 4) & (screen.blinkEnabled ? 0x07 : 0x0F);
                    out += sgr(screen.colours[attr & 0x0F], screen.colours[background]);
                    lastAttr = attr;
                }
            }
            appendUtf8(out, kCp437ToUnicode[ch]);
        }
        if (ansiColours && lastAttr >= 0) out += "\x1b[0m";
        out += '\n';
        if (end > 0) lengthWithoutBlankRows = out.size();
    }
    out.resize(lengthWithoutBlankRows);
    return out;
}

}  // namespace pc
