// Build-time tool: writes a C++ source holding one of the PC's character sets, 256 glyphs in
// CP437 order, read from console fonts (PSF version 1 or 2, optionally gzipped).
//
//   psf_to_cpp FONT8x16.psf.gz OUTPUT.cpp
//       The VGA's 8x16 set (kVgaFont8x16), from a font with a Unicode table.
//   psf_to_cpp --cp850 ROWS FONT-CP850.psf.gz FONT8x16.psf.gz OUTPUT.cpp
//       The 8x8 (kFont8x8) or 8x14 (kFont8x14) set, from a font of that size in code page 850
//       order. Code page 850 keeps most of CP437 and trades the rest, mostly line-drawing and
//       Greek characters, for accented letters; those CP437 characters are made from the 8x16
//       font's glyphs by taking ROWS of their 16 rows.
//
// The output appears only when complete; on any problem the tool says what in one line and
// exits with 1 (2 for a bad command line).

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "host/files/atomic_file.h"
#include "video/fontgen/psf_font.h"

namespace {

using pc::fontgen::PsfFont;

// Code page 850, 80h-FFh, as Unicode; 00h-7Fh are those of CP437.
constexpr std::array<char32_t, 128> kCp850High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0h
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0h
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  //
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0h
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  //
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0h
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  //
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0h
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  //
};

char32_t cp850ToUnicode(int ch) {
    return ch < 0x80 ? pc::kCp437ToUnicode[ch] : kCp850High[ch - 0x80];
}

// Which of the 16 rows of an 8x16 glyph make up each row of a shorter glyph. A CP437 character
// missing from the short font is drawn this way, and it has to join up with the line-drawing
// characters the short font does have: the 8x16 font draws its single horizontal line at row 7
// and its double one at rows 5 and 7, its vertical lines through every row.
//
// The 8x14 font draws its lines at the same rows, so its glyph is the 8x16 one without the two
// bottom rows, which hold nothing but the ends of descenders and of lines running on into the
// row below. With these rows every line and block character that both code pages have in
// B0h-DFh comes out equal to the 8x14 font's own.
constexpr std::array<int, 14> kRowsFor14 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
// The 8x8 font draws its lines at row 4 and rows 2 and 4, so 16-row rows 5-7 become rows 2-4.
// Of the rows around them, these keep two of the upper half of capitals (3, 4), the bottom two
// of letters standing on the baseline (10, 11) and the bottom of the descenders (14): of all the
// choices that put the lines right, the one closest to the 8x8 font's own letters. Every line and
// block character that both code pages have in B0h-DFh then comes out equal to the 8x8 font's own
// except the shades ░ (stippled in other columns) and ▒ (its rows alternate the other way round
// from ▓'s, so no choice of rows gets both).
constexpr std::array<int, 8> kRowsFor8 = {3, 4, 5, 6, 7, 10, 11, 14};

// The glyph showing CP437 character `ch`: found by code point in the font's Unicode table, else
// the glyph at position `ch` (counted in `fellBack` when the font has a table).
size_t cp437Glyph(const PsfFont& font, int ch, int& fellBack) {
    const auto it = font.glyphFor.find(pc::kCp437ToUnicode[ch]);
    if (it != font.glyphFor.end()) return it->second;
    if (!font.glyphFor.empty()) ++fellBack;
    return static_cast<size_t>(ch);
}

void appendGlyph(std::string& out, const uint8_t* rows, int height, int ch, const char* note) {
    out += "    ";
    for (int row = 0; row < height; ++row) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X,", rows[row]);
        out += hex;
    }
    out += "  // " + std::to_string(ch) + note + "\n";
}

std::string vgaFontSource(const std::string& path) {
    const PsfFont font = pc::fontgen::loadPsf(path, 16);
    std::string out = "// Generated by psf_to_cpp from " + path +
                      "; do not edit.\n"
                      "#include \"video/vga_font.h\"\n\nnamespace pc {\n\n"
                      "const std::array<uint8_t, 256 * 16> kVgaFont8x16 = {\n";
    int fellBack = 0;
    for (int ch = 0; ch < 256; ++ch)
        appendGlyph(out, font.glyph(cp437Glyph(font, ch, fellBack)), 16, ch, "");
    out += "};\n\n}  // namespace pc\n";
    if (fellBack)
        std::fprintf(stderr, "psf_to_cpp: %d characters fell back to the glyph at their own code\n",
                     fellBack);
    return out;
}

std::string cp850FontSource(int height, const std::string& cp850Path, const std::string& vgaPath) {
    const PsfFont cp850 = pc::fontgen::loadPsf(cp850Path, height);
    const PsfFont vga = pc::fontgen::loadPsf(vgaPath, 16);
    const int* fromRow = height == 8 ? kRowsFor8.data() : kRowsFor14.data();

    std::map<char32_t, int> cp850Position;
    for (int ch = 255; ch >= 0; --ch) cp850Position[cp850ToUnicode(ch)] = ch;

    const std::string name = "kFont8x" + std::to_string(height);
    std::string out = "// Generated by psf_to_cpp from " + cp850Path + " and " + vgaPath +
                      "; do not edit.\n#include \"video/fonts.h\"\n\nnamespace pc {\n\n"
                      "const std::array<uint8_t, 256 * " +
                      std::to_string(height) + "> " + name + " = {\n";
    int fellBack = 0;
    for (int ch = 0; ch < 256; ++ch) {
        const char32_t c = pc::kCp437ToUnicode[ch];
        const auto at = cp850Position.find(c);
        if (cp850ToUnicode(ch) == c) {
            appendGlyph(out, cp850.glyph(static_cast<size_t>(ch)), height, ch, "");
        } else if (at != cp850Position.end()) {
            const std::string note = ", glyph " + std::to_string(at->second) + " of code page 850";
            appendGlyph(out, cp850.glyph(static_cast<size_t>(at->second)), height, ch,
                        note.c_str());
        } else {
            const uint8_t* tall = vga.glyph(cp437Glyph(vga, ch, fellBack));
            uint8_t rows[16];
            for (int row = 0; row < height; ++row) rows[row] = tall[fromRow[row]];
            appendGlyph(out, rows, height, ch, ", made from the 8x16 glyph");
        }
    }
    out += "};\n\n}  // namespace pc\n";
    if (fellBack)
        throw std::runtime_error(vgaPath + ": " + std::to_string(fellBack) +
                                 " CP437 characters missing from the Unicode table");
    return out;
}

void writeWhenComplete(const std::string& path, const std::string& text) {
    pc::AtomicFile file(path);
    const int fd = file.takeFd();
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            file.fail(std::strerror(err));
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) file.fail(std::strerror(errno));
    file.commit();
}

int usage() {
    std::fprintf(
        stderr,
        "usage: psf_to_cpp FONT8x16.psf[.gz] OUTPUT.cpp\n"
        "       psf_to_cpp --cp850 8|14 FONT-CP850.psf[.gz] FONT8x16.psf[.gz] OUTPUT.cpp\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3) {
            writeWhenComplete(argv[2], vgaFontSource(argv[1]));
        } else if (argc == 6 && std::strcmp(argv[1], "--cp850") == 0) {
            const std::string rows = argv[2];
            if (rows != "8" && rows != "14") return usage();
            writeWhenComplete(argv[5], cp850FontSource(std::stoi(rows), argv[3], argv[4]));
        } else {
            return usage();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "psf_to_cpp: %s\n", e.what());
        return 1;
    }
    return 0;
}
