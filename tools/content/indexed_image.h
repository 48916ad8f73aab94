#pragma once
// Palette images as the display programs use them: one palette index per pixel.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace content {

using Rgb8 = std::array<uint8_t, 3>;  // red, green, blue, 0-255 each

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height palette indices, rows top to bottom
    std::vector<Rgb8> palette;    // as many entries as the image defines (1-256)
    int bitDepth = 8;             // bits a pixel as a PNG stored them (1, 2, 4 or 8)

    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The largest picture a tool reads, checked against the PNG's header before anything is
// allocated for the pixels; `rule` ends the refusal: "FILE: picture is WxH pixels; RULE".
struct PictureLimit {
    int maxWidth;
    int maxHeight;
    std::string_view rule;
};

inline constexpr PictureLimit kLargestScreen{720, 480,
                                             "no screen the programs use shows more than 720x480"};

// Reads a palette-type PNG of any bit depth up to 8, expanded to one byte per pixel. Refuses,
// with an InputError naming the file, a folder, anything that is not a PNG, a damaged PNG, a
// PNG of another colour type, one whose header gives more pixels than the limit, and a pixel
// whose index lies past the end of the palette.
IndexedImage readIndexedPng(const std::filesystem::path& path,
                            const PictureLimit& limit = kLargestScreen);

// Writes an 8-bit palette PNG, atomically. The image must be consistent: pixels of
// width * height, 1-256 palette entries and every index inside the palette.
void writeIndexedPng(const std::filesystem::path& path, const IndexedImage& image);

}  // namespace content
