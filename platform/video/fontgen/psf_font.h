#pragma once
// Reads PC screen fonts (PSF version 1 or 2, optionally gzipped) for the build-time font
// converter, and for the tests that compare its output with the fonts it read. Header-only, so
// that a test checks against the very reading code the converter used.

#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace pc::fontgen {

struct PsfFont {
    int height = 0;                       // rows a glyph; a glyph is 8 pixels wide, a byte a row
    size_t count = 0;                     // glyphs in the font, at least 256
    std::vector<uint8_t> glyphs;          // count * height bytes, most significant bit leftmost
    std::map<char32_t, size_t> glyphFor;  // from the font's Unicode table; empty without one

    const uint8_t* glyph(size_t g) const { return glyphs.data() + g * static_cast<size_t>(height); }
};

namespace detail {

[[noreturn]] inline void fail(const std::string& path, const std::string& what) {
    throw std::runtime_error(path + ": " + what);
}

inline std::vector<uint8_t> readGz(const std::string& path) {
    errno = 0;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) fail(path, errno ? std::strerror(errno) : "cannot open");
    std::vector<uint8_t> data;
    uint8_t buf[4096];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) {
        data.insert(data.end(), buf, buf + n);
        if (data.size() > (size_t{1} << 22)) {
            gzclose(f);
            fail(path, "larger than 4 MiB, not a console font");
        }
    }
    if (n < 0) {
        int code = 0;
        const std::string why = gzerror(f, &code);
        gzclose(f);
        fail(path, "cannot read: " + why);
    }
    gzclose(f);
    return data;
}

inline uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (uint32_t{d[at + 3]} << 24);
}

// Decodes one UTF-8 sequence at d[i], advancing i.
inline char32_t utf8At(const std::vector<uint8_t>& d, size_t& i) {
    const uint8_t b = d[i++];
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : extra == 1 ? (b & 0x1F) : b;
    while (extra-- > 0 && i < d.size()) c = (c << 6) | (d[i++] & 0x3F);
    return c;
}

// Fills glyphFor from the Unicode table at d[at]: for each glyph, its code points, then
// (optionally) sequences of combining ones, which are skipped, then the terminator.
inline void readUnicodeTable(const std::vector<uint8_t>& d, size_t at, bool psf2, PsfFont& font) {
    size_t i = at;
    for (size_t g = 0; g < font.count && i < d.size(); ++g) {
        bool inSequence = false;
        for (;;) {
            if (psf2) {
                if (i >= d.size()) break;
                if (d[i] == 0xFF) {
                    ++i;
                    break;
                }
                if (d[i] == 0xFE) {
                    inSequence = true;
                    ++i;
                    continue;
                }
                const char32_t c = utf8At(d, i);
                if (!inSequence) font.glyphFor.emplace(c, g);
            } else {
                if (i + 1 >= d.size()) break;
                const uint16_t c = static_cast<uint16_t>(d[i] | (d[i + 1] << 8));
                i += 2;
                if (c == 0xFFFF) break;
                if (c == 0xFFFE) {
                    inSequence = true;
                    continue;
                }
                if (!inSequence) font.glyphFor.emplace(c, g);
            }
        }
    }
}

}  // namespace detail

// Loads the font at `path`, which must hold at least 256 glyphs 8 pixels wide and `height`
// rows high. Throws std::runtime_error "PATH: what is wrong" when it cannot.
inline PsfFont loadPsf(const std::string& path, int height) {
    using detail::fail;
    const std::vector<uint8_t> d = detail::readGz(path);
    PsfFont font;
    size_t glyphsAt = 0, glyphBytes = 0, rows = 0, width = 8;
    bool hasTable = false, psf2 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        glyphsAt = 4;
        font.count = (d[2] & 0x01) ? 512 : 256;
        glyphBytes = rows = d[3];
        hasTable = d[2] & 0x06;
    } else if (d.size() >= 32 && detail::le32(d, 0) == 0x864AB572u) {
        psf2 = true;
        glyphsAt = detail::le32(d, 8);
        hasTable = detail::le32(d, 12) & 1;
        font.count = detail::le32(d, 16);
        glyphBytes = detail::le32(d, 20);
        rows = detail::le32(d, 24);
        width = detail::le32(d, 28);
        if (glyphsAt < 32) fail(path, "PSF2 header size " + std::to_string(glyphsAt) + " < 32");
    } else {
        fail(path, d.size() < 4 ? "too short for a PSF font" : "not a PSF font (bad magic)");
    }
    if (width != 8) fail(path, "glyphs are " + std::to_string(width) + " pixels wide, need 8");
    if (rows != static_cast<size_t>(height))
        fail(path,
             "glyphs are " + std::to_string(rows) + " rows high, need " + std::to_string(height));
    if (glyphBytes != rows)
        fail(path, "glyphs take " + std::to_string(glyphBytes) + " bytes, need " +
                       std::to_string(rows) + " for 8x" + std::to_string(rows));
    if (font.count < 256) fail(path, "has " + std::to_string(font.count) + " glyphs, need 256");
    const size_t end = glyphsAt + font.count * glyphBytes;
    if (font.count > (size_t{1} << 16) || d.size() < end)
        fail(path, "truncated: " + std::to_string(font.count) + " glyphs need " +
                       std::to_string(end) + " bytes, file has " + std::to_string(d.size()));
    font.height = height;
    font.glyphs.assign(d.begin() + static_cast<std::ptrdiff_t>(glyphsAt),
                       d.begin() + static_cast<std::ptrdiff_t>(end));
    if (hasTable) detail::readUnicodeTable(d, end, psf2, font);
    return font;
}

}  // namespace pc::fontgen
