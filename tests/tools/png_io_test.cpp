#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/file_bytes.h"
#include "content/indexed_image.h"
#include "content/input_error.h"
#include "test_files.h"

namespace {

// The signature and the header chunk (length, type, 13 bytes, CRC).
constexpr size_t kIhdrEnd = 8 + 4 + 4 + 13 + 4;
// Far above what reading a small picture takes, sanitizers included; far below 2 GiB.
constexpr long kMostResidentKiB = 1024 * 1024;

content::IndexedImage patterned(int width, int height, size_t paletteEntries) {
    content::IndexedImage image;
    image.width = width;
    image.height = height;
    for (size_t i = 0; i < paletteEntries; ++i) {
        image.palette.push_back({static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i),
                                 static_cast<uint8_t>(i * 7)});
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels.push_back(static_cast<uint8_t>((x * 5 + y * 3) % paletteEntries));
        }
    }
    return image;
}

// Writes with libpng's own simplified interface, independent of the code under test. A
// colour-mapped image of n entries comes out at the smallest bit depth that holds n.
void writeWithLibpng(const std::filesystem::path& path, const content::IndexedImage& image,
                     bool asRgb) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    std::vector<uint8_t> colourMap;
    for (const auto& entry : image.palette)
        colourMap.insert(colourMap.end(), entry.begin(), entry.end());
    if (asRgb) {
        png.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb;
        for (const uint8_t index : image.pixels) {
            rgb.insert(rgb.end(), image.palette[index].begin(), image.palette[index].end());
        }
        ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr));
    } else {
        png.format = PNG_FORMAT_RGB_COLORMAP;
        png.colormap_entries = static_cast<png_uint_32>(image.palette.size());
        ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0,
                                            colourMap.data()));
    }
}

void expectSameImage(const content::IndexedImage& actual, const content::IndexedImage& expected) {
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.palette, expected.palette);
    EXPECT_EQ(actual.pixels, expected.pixels);
}

TEST(IndexedPng, RoundTrip) {
    const tools_test::TempDir dir;
    for (const size_t entries : {1u, 7u, 256u}) {
        SCOPED_TRACE(std::to_string(entries) + " palette entries");
        const content::IndexedImage image = patterned(37, 11, entries);
        content::writeIndexedPng(dir / "round.png", image);
        expectSameImage(content::readIndexedPng(dir / "round.png"), image);
    }
    EXPECT_EQ(dir.files().size(), 1u) << "temporary file left behind";
}

TEST(IndexedPng, ReadsLowBitDepthsAsOneBytePerPixel) {
    const tools_test::TempDir dir;
    for (const size_t entries : {2u, 4u, 16u}) {
        SCOPED_TRACE(std::to_string(entries) + " palette entries");
        const content::IndexedImage image = patterned(13, 5, entries);
        writeWithLibpng(dir / "low.png", image, false);
        expectSameImage(content::readIndexedPng(dir / "low.png"), image);
    }
}

// A 1-bit palette PNG of one entry whose second pixel uses index 1: past the palette.
void writeIndexPastOneEntryPalette(const std::filesystem::path& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, 2, 1, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color black{0, 0, 0};
    png_set_PLTE(png, info, &black, 1);
    png_set_check_for_invalid_index(png, 0);
    png_write_info(png, info);
    png_byte row[1] = {0x40};  // pixels 0, 1
    png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

TEST(IndexedPng, RefusesOtherInputNamingTheFile) {
    const tools_test::TempDir dir;
    writeWithLibpng(dir / "photo.png", patterned(8, 8, 3), true);
    writeIndexPastOneEntryPalette(dir / "one.png");
    tools_test::writeBytes(dir / "notes.png", tools_test::bytesOf("just some text"));
    const struct {
        const char* file;
        const char* messagePart;
    } cases[] = {
        {"photo.png", "colour type is RGB"},
        {"notes.png", "not a PNG"},
        {"missing.png", "cannot open"},
        {"one.png", "column 2 uses palette index 1 but the palette has only 1 entry"},
    };
    for (const auto& c : cases) {
        try {
            content::readIndexedPng(dir / c.file);
            ADD_FAILURE() << c.file << " accepted";
        } catch (const content::InputError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind((dir / c.file).string() + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
        }
    }
}

// A chunk's length field claims memory before the file has shown it holds as much: a text
// chunk claiming nearly 2 GiB in a file of a few hundred bytes is refused without taking it.
TEST(IndexedPng, ChunkLengthsClaimNoMemory) {
    const tools_test::TempDir dir;
    content::writeIndexedPng(dir / "claim.png", patterned(8, 8, 3));
    std::vector<uint8_t> claim = content::readFileBytes(dir / "claim.png");
    const std::vector<uint8_t> hugeChunk = {0x7A, 0x00, 0x00, 0x13, 't', 'E', 'X', 't', 'C'};
    claim.insert(claim.begin() + kIhdrEnd, hugeChunk.begin(), hugeChunk.end());
    tools_test::writeBytes(dir / "claim.png", claim);
    EXPECT_EXIT(
        {
            try {
                content::readIndexedPng(dir / "claim.png");
            } catch (const content::InputError&) {
                rusage usage{};
                ::getrusage(RUSAGE_SELF, &usage);
                std::_Exit(usage.ru_maxrss < kMostResidentKiB ? 0 : 1);
            }
            std::_Exit(2);
        },
        testing::ExitedWithCode(0), "");
}

TEST(IndexedPng, WriterRefusesIndexPastPalette) {
    const tools_test::TempDir dir;
    content::IndexedImage image = patterned(4, 4, 3);
    image.pixels[5] = 3;
    EXPECT_THROW(content::writeIndexedPng(dir / "bad.png", image), std::invalid_argument);
    EXPECT_TRUE(dir.files().empty());
}

}  // namespace
