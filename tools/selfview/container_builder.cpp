#include "selfview/container_builder.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "content/describe.h"
#include "content/input_error.h"
#include "content/tool_main.h"
#include "selfview/container_file.h"
#include "selfview/decoder.h"

namespace selfview_tool {
namespace {

constexpr std::string_view kUsage =
    "usage: selfview-picture --picture FILE.png --out CONTAINER.bin [--uncompressed] "
    "[--stream-offset N]";

constexpr int kWordLimit = std::numeric_limits<int16_t>::max();
constexpr size_t kPaletteEntries = selfview::kPaletteBytes / 3;

struct Screen {
    int width;
    int height;
};

// The screens a picture of each depth can be shown on whole.
constexpr Screen kColourScreen{640, 480};
constexpr Screen kMonochromeScreens[] = {{720, 348}, {640, 480}};

bool fits(int width, int height, const Screen& screen) {
    return width <= screen.width && height <= screen.height;
}

std::string hexWord(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04Xh", value);
    return text;
}

int bytesPerLine(int width, int bitsPerPixel) {
    return bitsPerPixel == 8 ? width : (width + 7) / 8;
}

void checkPicture(const SourcePicture& picture, const std::string& source) {
    const int bits = picture.bitDepth;
    const int width = picture.image.width;
    const int height = picture.image.height;
    const std::string depth = std::to_string(bits) + (bits == 1 ? " bit" : " bits") + " per pixel";
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8) {
        throw content::InputError(source + ": PNG bit depth is " + std::to_string(bits) +
                                  "; only 1, 2, 4 and 8 are accepted");
    }
    if (bytesPerLine(width, bits) > kWordLimit) {
        throw content::InputError(source + ": a line of " + std::to_string(width) + " pixels at " +
                                  depth + " takes " + std::to_string(bytesPerLine(width, bits)) +
                                  " bytes; the header's bytesPerLine word holds at most " +
                                  std::to_string(kWordLimit));
    }
    if (width > kWordLimit || height > kWordLimit) {
        throw content::InputError(source + ": picture is " + std::to_string(width) + "x" +
                                  std::to_string(height) + " pixels; the header's width and " +
                                  "height words hold at most " + std::to_string(kWordLimit));
    }
    const std::string size =
        source + ": picture is " + std::to_string(width) + "x" + std::to_string(height);
    if (bits == 1) {
        if (std::ranges::none_of(kMonochromeScreens,
                                 [&](const Screen& s) { return fits(width, height, s); })) {
            throw content::InputError(size + " at " + depth +
                                      "; a monochrome picture must fit 720x348 or 640x480");
        }
    } else if (!fits(width, height, kColourScreen)) {
        throw content::InputError(size + " at " + depth + "; no screen shows more than 640x480 " +
                                  "at that depth");
    }
}

void putWord(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Packs bit `plane` of each pixel of row y, eight pixels a byte, MSB leftmost.
std::vector<uint8_t> packPlane(const content::IndexedImage& image, int plane, int y) {
    std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine(image.width, 1)), 0);
    for (int x = 0; x < image.width; ++x) {
        if ((image.at(x, y) >> plane) & 1) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return line;
}

uint16_t parseStreamOffset(std::string_view text) {
    int base = 10;
    std::string_view digits = text;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        base = 16;
        digits.remove_prefix(2);
    } else if (digits.ends_with('h') || digits.ends_with('H')) {
        base = 16;
        digits.remove_suffix(1);
    }
    unsigned long long value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || end != digits.data() + digits.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range)) {
        throw content::UsageError("--stream-offset " + content::visible(text) +
                                  " is not a number (decimal, 0x1DDE or 1DDEh)");
    }
    if (error == std::errc::result_out_of_range || value > kHighestStreamOffset) {
        throw content::UsageError(
            "--stream-offset " + content::visible(text) + " lies past " +
            hexWord(kHighestStreamOffset) +
            ": the viewer takes the stream's offset, rounded up to 16, as a signed word");
    }
    if (value < kLowestStreamOffset) {
        throw content::UsageError("--stream-offset " + content::visible(text) + " lies below " +
                                  hexWord(kLowestStreamOffset) +
                                  ": the stream must not overlap the header and the palette");
    }
    return static_cast<uint16_t>(value);
}

}  // namespace

SourcePicture readPicture(const std::filesystem::path& path) {
    SourcePicture picture{content::readIndexedPng(path, kPictureLimit), 0};
    picture.bitDepth = picture.image.bitDepth;
    return picture;
}

std::vector<std::vector<uint8_t>> planeLines(const content::IndexedImage& image, int bitsPerPixel,
                                             int y) {
    if (bitsPerPixel == 8) {
        const auto row = image.pixels.begin() + static_cast<ptrdiff_t>(y) * image.width;
        return {std::vector<uint8_t>(row, row + image.width)};
    }
    std::vector<std::vector<uint8_t>> planes;
    for (int plane = 0; plane < bitsPerPixel; ++plane) planes.push_back(packPlane(image, plane, y));
    return planes;
}

void appendRunLengthLine(std::span<const uint8_t> line, std::vector<uint8_t>& out) {
    size_t at = 0;
    while (at < line.size()) {
        const uint8_t value = line[at];
        size_t repeats = 1;
        while (at + repeats < line.size() && line[at + repeats] == value) ++repeats;
        at += repeats;
        // A lone value below C0h is its own code; anything else is cut into runs. Two equal
        // values cost two bytes either way and go into a run.
        while (repeats > 0) {
            const size_t count = std::min(repeats, kLongestRun);
            if (count == 1 && value < selfview::kRunMarker) {
                out.push_back(value);
            } else {
                out.push_back(static_cast<uint8_t>(selfview::kRunMarker | count));
                out.push_back(value);
            }
            repeats -= count;
        }
    }
}

std::vector<uint8_t> buildContainer(const SourcePicture& picture, const ContainerOptions& options,
                                    const std::string& source) {
    if (options.streamOffset < kLowestStreamOffset || options.streamOffset > kHighestStreamOffset) {
        throw std::invalid_argument("stream offset " + hexWord(options.streamOffset) + " outside " +
                                    hexWord(kLowestStreamOffset) + "-" +
                                    hexWord(kHighestStreamOffset));
    }
    checkPicture(picture, source);
    const content::IndexedImage& image = picture.image;
    const int bits = picture.bitDepth;

    std::vector<uint8_t> container(selfview::roundedStreamOffset(options.streamOffset), 0);
    container[selfview::kEntryJumpOffset] = selfview::kEntryJumpOpcode;
    putWord(container, selfview::kEntryJumpOffset + 1,
            static_cast<uint16_t>(selfview::kViewerOffset - (selfview::kEntryJumpOffset + 3)));
    putWord(container, selfview::kHeaderOffset, selfview::kHeaderWord0);
    putWord(container, selfview::kHeaderOffset + 2, selfview::kHeaderWord1);
    putWord(container, selfview::kHeaderOffset + 4, selfview::kHeaderWord2);
    putWord(container, selfview::kStreamOffsetField, options.streamOffset);
    putWord(container, selfview::kWidthField, static_cast<uint16_t>(image.width));
    putWord(container, selfview::kHeightField, static_cast<uint16_t>(image.height));
    putWord(container, selfview::kBytesPerLineField,
            static_cast<uint16_t>(bytesPerLine(image.width, bits)));
    putWord(container, selfview::kBitsPerPixelField, static_cast<uint16_t>(bits));
    putWord(container, selfview::kEncodingField,
            static_cast<uint16_t>(options.runLength ? selfview::kRunLengthEncoding : 0));
    std::copy_n(kSignature, sizeof kSignature - 1, container.begin() + selfview::kSignatureOffset);

    // Monochrome pictures leave the palette empty; the others fill the entries they use.
    const size_t entries =
        bits == 1 ? 0 : std::min({image.palette.size(), size_t{1} << bits, kPaletteEntries});
    for (size_t entry = 0; entry < entries; ++entry) {
        std::copy(image.palette[entry].begin(), image.palette[entry].end(),
                  container.begin() + static_cast<ptrdiff_t>(selfview::kPaletteOffset + entry * 3));
    }

    for (int y = 0; y < image.height; ++y) {
        for (const std::vector<uint8_t>& line : planeLines(image, bits, y)) {
            if (options.runLength) {
                appendRunLengthLine(line, container);
            } else {
                container.insert(container.end(), line.begin(), line.end());
            }
        }
    }
    if (container.size() > selfview::kMaxContainerBytes) {
        throw content::InputError(source + ": the container comes to " +
                                  std::to_string(container.size()) + " bytes, more than the " +
                                  std::to_string(selfview::kMaxContainerBytes) + " (" +
                                  std::to_string(selfview::kMaxContainerBytes / 1024) +
                                  " KiB) of selfview's program memory");
    }
    return container;
}

CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine line;
    std::vector<std::string_view> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        const bool takesValue = name == "--picture" || name == "--out" || name == "--stream-offset";
        if (!takesValue && name != "--uncompressed") throw content::UsageError(std::string(kUsage));
        if (std::ranges::find(seen, name) != seen.end()) {
            throw content::UsageError(std::string(name) + " given twice; " + std::string(kUsage));
        }
        seen.push_back(name);
        if (!takesValue) {
            line.container.runLength = false;
            continue;
        }
        if (i + 1 == argc || *argv[i + 1] == '\0') throw content::UsageError(std::string(kUsage));
        const std::string_view value = argv[++i];
        if (name == "--picture") {
            line.picture = value;
        } else if (name == "--out") {
            line.out = value;
        } else {
            line.container.streamOffset = parseStreamOffset(value);
        }
    }
    if (line.picture.empty() || line.out.empty()) throw content::UsageError(std::string(kUsage));
    return line;
}

}  // namespace selfview_tool
