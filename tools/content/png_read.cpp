#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>

#include "content/file_bytes.h"
#include "content/indexed_image.h"
#include "content/input_error.h"
#include "content/png_support.h"

namespace content {
namespace {

constexpr size_t kPngSignatureBytes = 8;
// png_set_keep_unknown_chunks: with a negative count, the handling applies to every chunk
// but the header, palette, transparency, image data and end.
constexpr int kAllOtherChunks = -1;

const char* colourTypeName(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY:
            return "greyscale";
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return "greyscale with alpha";
        case PNG_COLOR_TYPE_RGB:
            return "RGB";
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return "RGB with alpha";
        default:
            return "unknown";
    }
}

class PngReadStruct {
  public:
    explicit PngReadStruct(png_support::Message* sink)
        : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, sink, png_support::onError,
                                      png_support::onWarning)) {
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
    }
    ~PngReadStruct() {
        png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
    }
    PngReadStruct(const PngReadStruct&) = delete;
    PngReadStruct& operator=(const PngReadStruct&) = delete;

    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

  private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

enum class DecodeResult { kDone, kNotIndexed, kTooLarge, kFailed };

// Every object in this frame is plain C data, so a longjmp back out of libpng skips no
// destructor. The image lives in the caller's frame.
DecodeResult decode(png_structp png, png_infop info, std::FILE* file, const PictureLimit& limit,
                    IndexedImage& image, int& colourType) {
    if (setjmp(png_jmpbuf(png))) return DecodeResult::kFailed;
    png_init_io(png, file);
    png_set_sig_bytes(png, kPngSignatureBytes);
    // Any size the format allows reaches the check below, which names the tool's own limit.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Only the header, the palette and the pixels are used. Every other chunk (text, colour
    // profiles, ...) is skipped unread: libpng would otherwise set aside as much memory as a
    // chunk's length field claims, gigabytes from a file of a few bytes.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, kAllOtherChunks);
    png_read_info(png, info);
    // The header alone, before any pixel memory (libpng has refused sizes past 2^31 - 1):
    // within the limit's width and height, the image data libpng inflates (at most 8 bits a
    // pixel and a filter byte a row) and the one byte a pixel kept here stay small too.
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    if (image.width > limit.maxWidth || image.height > limit.maxHeight) {
        return DecodeResult::kTooLarge;
    }
    colourType = png_get_color_type(png, info);
    if (colourType != PNG_COLOR_TYPE_PALETTE) return DecodeResult::kNotIndexed;
    image.bitDepth = png_get_bit_depth(png, info);

    png_colorp entries = nullptr;
    int entryCount = 0;
    png_get_PLTE(png, info, &entries, &entryCount);
    image.palette.resize(static_cast<size_t>(entryCount));
    for (int i = 0; i < entryCount; ++i) {
        image.palette[i] = {entries[i].red, entries[i].green, entries[i].blue};
    }

    png_set_packing(png);  // 1, 2 and 4 bit indices become one byte each
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < image.height; ++y) {
            png_read_row(png, image.pixels.data() + static_cast<size_t>(y) * image.width, nullptr);
        }
    }
    png_read_end(png, nullptr);
    return DecodeResult::kDone;
}

void checkIndices(const std::filesystem::path& path, const IndexedImage& image) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const int index = image.at(x, y);
            if (index >= static_cast<int>(image.palette.size())) {
                throw InputError(path.string() + ": pixel at row " + std::to_string(y + 1) +
                                 ", column " + std::to_string(x + 1) + " uses palette index " +
                                 std::to_string(index) + " but the palette has only " +
                                 std::to_string(image.palette.size()) +
                                 (image.palette.size() == 1 ? " entry" : " entries"));
            }
        }
    }
}

}  // namespace

IndexedImage readIndexedPng(const std::filesystem::path& path, const PictureLimit& limit) {
    const std::string name = path.string();
    requireNotFolder(path);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) throw InputError(name + ": cannot open the file");
    png_byte signature[kPngSignatureBytes] = {};
    if (std::fread(signature, 1, kPngSignatureBytes, file.get()) != kPngSignatureBytes ||
        png_sig_cmp(signature, 0, kPngSignatureBytes) != 0) {
        throw InputError(name + ": not a PNG file");
    }

    png_support::Message message;
    PngReadStruct reader(&message);
    if (reader.png() == nullptr || reader.info() == nullptr) {
        throw InputError(name + ": cannot set up the PNG reader");
    }
    IndexedImage image;
    int colourType = 0;
    switch (decode(reader.png(), reader.info(), file.get(), limit, image, colourType)) {
        case DecodeResult::kFailed:
            throw InputError(name + ": damaged PNG: " + message.text);
        case DecodeResult::kTooLarge:
            throw InputError(name + ": picture is " + std::to_string(image.width) + "x" +
                             std::to_string(image.height) + " pixels; " + std::string(limit.rule));
        case DecodeResult::kNotIndexed:
            throw InputError(name + ": colour type is " + colourTypeName(colourType) +
                             "; only indexed (palette) PNGs of at most 256 colours are accepted");
        case DecodeResult::kDone:
            break;
    }
    checkIndices(path, image);
    return image;
}

}  // namespace content
