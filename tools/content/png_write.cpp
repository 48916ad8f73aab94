#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "content/atomic_file.h"
#include "content/indexed_image.h"
#include "content/png_support.h"

namespace content {
namespace {

constexpr size_t kMaxPaletteEntries = 256;
constexpr int kBitsPerIndex = 8;

class PngWriteStruct {
  public:
    explicit PngWriteStruct(png_support::Message* sink)
        : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, png_support::onError,
                                       png_support::onWarning)) {
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
    }
    ~PngWriteStruct() { png_destroy_write_struct(&png_, info_ != nullptr ? &info_ : nullptr); }
    PngWriteStruct(const PngWriteStruct&) = delete;
    PngWriteStruct& operator=(const PngWriteStruct&) = delete;

    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

  private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// Only plain C data lives in this frame, so a longjmp back out of libpng skips no destructor.
bool encode(png_structp png, png_infop info, std::FILE* file, const IndexedImage& image) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), kBitsPerIndex, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[kMaxPaletteEntries] = {};
    for (size_t i = 0; i < image.palette.size(); ++i) {
        entries[i] = png_color{image.palette[i][0], image.palette[i][1], image.palette[i][2]};
    }
    png_set_PLTE(png, info, entries, static_cast<int>(image.palette.size()));
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.pixels.data() + static_cast<size_t>(y) * image.width);
    }
    png_write_end(png, nullptr);
    return true;
}

void checkConsistent(const std::filesystem::path& path, const IndexedImage& image) {
    const std::string name = path.string();
    if (image.width <= 0 || image.height <= 0) {
        throw std::invalid_argument(name + ": an image needs at least one pixel");
    }
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
        throw std::invalid_argument(name + ": pixel count does not match width x height");
    }
    if (image.palette.empty() || image.palette.size() > kMaxPaletteEntries) {
        throw std::invalid_argument(name + ": a palette has 1 to 256 entries");
    }
    for (const uint8_t index : image.pixels) {
        if (index >= image.palette.size()) {
            throw std::invalid_argument(name + ": palette index " + std::to_string(index) +
                                        " is past the end of the palette");
        }
    }
}

}  // namespace

void writeIndexedPng(const std::filesystem::path& path, const IndexedImage& image) {
    checkConsistent(path, image);
    writeFileAtomically(path, [&](std::FILE* file) {
        png_support::Message message;
        PngWriteStruct writer(&message);
        if (writer.png() == nullptr || writer.info() == nullptr ||
            !encode(writer.png(), writer.info(), file, image)) {
            throw std::runtime_error(path.string() + ": cannot write the PNG: " + message.text);
        }
    });
}

}  // namespace content
