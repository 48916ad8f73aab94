// selfview-picture: containers made from PNGs of every bit depth decode back to the PNG's
// pixels through selfview's own decoder, the run-length code keeps the writer's rules, and
// pictures the container or the screens cannot hold are refused with one line and no output.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "content/file_bytes.h"
#include "content/indexed_image.h"
#include "content/input_error.h"
#include "selfview/container.h"
#include "selfview/container_builder.h"
#include "selfview/container_file.h"
#include "selfview/decoder.h"
#include "test_files.h"

namespace {

using tools_test::ToolRun;

const std::string kTool = TOOLS_TEST_SELFVIEW_PICTURE;
const std::filesystem::path kArt = TOOLS_TEST_SELFVIEW_ART;

constexpr size_t kPngBitDepthOffset = 24;  // in IHDR, right after the signature

struct VectorSource {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    uint8_t next() {
        if (at >= bytes.size()) throw std::out_of_range("read past the end of the container");
        return bytes[at++];
    }
};

struct VectorSink {
    std::vector<uint8_t> stored;
    void put(uint8_t value) { stored.push_back(value); }
};

std::vector<content::Rgb8> distinctColours(size_t entries) {
    std::vector<content::Rgb8> palette;
    for (size_t i = 0; i < entries; ++i) {
        palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                           static_cast<uint8_t>(i * 7 + 3)});
    }
    return palette;
}

content::IndexedImage filled(int width, int height, int bitDepth, uint8_t index) {
    content::IndexedImage image;
    image.width = width;
    image.height = height;
    image.palette = distinctColours(size_t{1} << bitDepth);
    image.pixels.assign(static_cast<size_t>(width) * height, index);
    return image;
}

// Width x height pixels in all 2^bitDepth colours, the lines taking turns: one colour all
// along (runs longer than 63 at every depth once the width passes 504), a random pixel each
// (lone values of C0h and above), and stretches that grow along the line.
content::IndexedImage patterned(int width, int height, int bitDepth) {
    content::IndexedImage image = filled(width, height, bitDepth, 0);
    const int colours = 1 << bitDepth;
    std::minstd_rand random(12345);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int value = 0;
            switch (y % 3) {
                case 0:
                    value = y * 97 + 201;
                    break;
                case 1:
                    value = static_cast<int>(random());
                    break;
                default:
                    value = x * x / 97 + y;
                    break;
            }
            image.at(x, y) = static_cast<uint8_t>(value % colours);
        }
    }
    return image;
}

// The content library writes 8-bit PNGs. Smaller depths go through libpng's simplified
// writer, which stores a colour map at the least depth that holds it; the image's palette
// has exactly 2^bitDepth entries, so that is bitDepth.
void writePng(const std::filesystem::path& path, const content::IndexedImage& image, int bitDepth) {
    if (bitDepth == 8) {
        content::writeIndexedPng(path, image);
    } else {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = static_cast<png_uint_32>(image.width);
        png.height = static_cast<png_uint_32>(image.height);
        png.format = PNG_FORMAT_RGB_COLORMAP;
        png.colormap_entries = static_cast<png_uint_32>(image.palette.size());
        std::vector<uint8_t> colourMap;
        for (const content::Rgb8& entry : image.palette) {
            colourMap.insert(colourMap.end(), entry.begin(), entry.end());
        }
        ASSERT_NE(png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), image.width,
                                          colourMap.data()),
                  0)
            << png.message;
    }
    ASSERT_EQ(content::readFileBytes(path).at(kPngBitDepthOffset), bitDepth);
}

void writeRgbPng(const std::filesystem::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = 4;
    png.height = 2;
    png.format = PNG_FORMAT_RGB;
    const std::vector<uint8_t> pixels(4 * 2 * 3, 0x80);
    ASSERT_NE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr), 0)
        << png.message;
}

// Picture line y as the stream must carry it: the row itself at 8 bits per pixel, otherwise
// one plane line for each bit of the colour number, plane 0 first, 8 pixels a byte with the
// leftmost in the top bit.
std::vector<std::vector<uint8_t>> expectedPlaneLines(const content::IndexedImage& image,
                                                     int bitDepth, int y) {
    if (bitDepth == 8) {
        const auto row = image.pixels.begin() + static_cast<ptrdiff_t>(y) * image.width;
        return {{row, row + image.width}};
    }
    std::vector<std::vector<uint8_t>> planes(static_cast<size_t>(bitDepth),
                                             std::vector<uint8_t>((image.width + 7) / 8, 0));
    for (int plane = 0; plane < bitDepth; ++plane) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) & (1 << plane)) planes[plane][x / 8] |= 0x80 >> (x % 8);
        }
    }
    return planes;
}

// Decodes every plane line of the container's stream with selfview's decoder and compares
// it with the picture. Run-length lines are decoded with room to store bytes past their end:
// a run reaching over the end of its line would show there as surplus. Every run code must
// count at least one byte. Returns where the last line's codes end.
size_t expectStreamDecodesTo(std::span<const uint8_t> container, const content::IndexedImage& image,
                             int bitDepth) {
    const selfview::PictureHeader header = selfview::readPictureHeader(container);
    const selfview::LineLengths lengths =
        selfview::lineLengths(header, std::numeric_limits<int16_t>::max());
    selfview::LineLengths roomy = lengths;
    roomy.visibleBytes = static_cast<int16_t>(lengths.decodedBytes + selfview::kRunCountMask);
    VectorSource in{container, selfview::roundedStreamOffset(
                                   selfview::readWord(container, selfview::kStreamOffsetField))};
    for (int y = 0; y < image.height; ++y) {
        const auto expected = expectedPlaneLines(image, bitDepth, y);
        EXPECT_EQ(static_cast<size_t>(header.planes()), expected.size());
        for (size_t plane = 0; plane < expected.size(); ++plane) {
            SCOPED_TRACE("line " + std::to_string(y) + ", plane " + std::to_string(plane));
            VectorSink out;
            const size_t lineStart = in.at;
            if (header.runLength()) {
                const int consumed = selfview::decodeRunLengthLine(in, out, roomy);
                EXPECT_EQ(static_cast<size_t>(consumed), in.at - lineStart);
                for (size_t at = lineStart; at < in.at; ++at) {
                    if ((container[at] & selfview::kRunMarker) != selfview::kRunMarker) continue;
                    EXPECT_NE(container[at] & selfview::kRunCountMask, 0) << "empty run at " << at;
                    ++at;
                }
            } else {
                selfview::copyLine(in, out, lengths);
            }
            EXPECT_EQ(out.stored, expected[plane]);
            if (out.stored != expected[plane]) return in.at;
        }
    }
    return in.at;
}

struct RoundTripCase {
    std::string name;
    int bitDepth;
    int width;  // whole bytes of pixels or not
    bool uncompressed;
    std::string streamOffsetArgument;  // empty: the default
    uint16_t storedStreamOffset;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class SelfviewPictureRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(SelfviewPictureRoundTrip, ContainerHoldsThePictureAndItsPalette) {
    const RoundTripCase& c = GetParam();
    const tools_test::TempDir dir;
    const content::IndexedImage image = patterned(c.width, 6, c.bitDepth);
    writePng(dir / "picture.png", image, c.bitDepth);
    std::string arguments = "--picture '" + (dir / "picture.png").string() + "' --out '" +
                            (dir / "container.bin").string() + "'";
    if (c.uncompressed) arguments += " --uncompressed";
    if (!c.streamOffsetArgument.empty()) arguments += " --stream-offset " + c.streamOffsetArgument;
    const ToolRun run = tools_test::runTool(kTool, dir, arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
    EXPECT_EQ(run.stderrText, "");

    const std::vector<uint8_t> container = content::readFileBytes(dir / "container.bin");
    ASSERT_GT(container.size(), selfview::roundedStreamOffset(c.storedStreamOffset));
    EXPECT_EQ(container[0], selfview::kEntryJumpOpcode);
    EXPECT_EQ(size_t{3} + selfview::readWord(container, 1), selfview::kViewerOffset);
    EXPECT_EQ(selfview::readWord(container, selfview::kHeaderOffset), selfview::kHeaderWord0);
    EXPECT_EQ(selfview::readWord(container, selfview::kHeaderOffset + 2), selfview::kHeaderWord1);
    EXPECT_EQ(selfview::readWord(container, selfview::kHeaderOffset + 4), selfview::kHeaderWord2);

    const selfview::PictureHeader header = selfview::readPictureHeader(container);
    EXPECT_EQ(static_cast<uint16_t>(header.streamOffset), c.storedStreamOffset);
    EXPECT_EQ(header.width, image.width);
    EXPECT_EQ(header.height, image.height);
    EXPECT_EQ(header.bytesPerLine, c.bitDepth == 8 ? image.width : (image.width + 7) / 8);
    EXPECT_EQ(header.bitsPerPixel, c.bitDepth);
    EXPECT_EQ(header.runLength(), !c.uncompressed);

    const auto zero = [](uint8_t b) { return b == 0; };
    const auto reserved =
        std::span(container).subspan(selfview::kReservedOffset, selfview::kReservedBytes);
    EXPECT_TRUE(std::ranges::all_of(reserved, zero));
    const auto viewerRegion = std::span(container).subspan(
        selfview::kViewerOffset,
        selfview::roundedStreamOffset(c.storedStreamOffset) - selfview::kViewerOffset);
    EXPECT_TRUE(std::ranges::all_of(viewerRegion, zero));

    // Monochrome pictures carry no colours; the others their PNG's palette.
    std::vector<uint8_t> palette(selfview::kPaletteBytes, 0);
    if (c.bitDepth != 1) {
        for (size_t entry = 0; entry < image.palette.size(); ++entry) {
            std::copy(image.palette[entry].begin(), image.palette[entry].end(),
                      palette.begin() + static_cast<ptrdiff_t>(entry * 3));
        }
    }
    EXPECT_TRUE(std::ranges::equal(
        std::span(container).subspan(selfview::kPaletteOffset, selfview::kPaletteBytes), palette));

    EXPECT_EQ(expectStreamDecodesTo(container, image, c.bitDepth), container.size());
    EXPECT_NO_THROW(selfview::checkContainer(container));
}

INSTANTIATE_TEST_SUITE_P(
    EveryDepthBothEncodings, SelfviewPictureRoundTrip,
    testing::Values(RoundTripCase{"Monochrome", 1, 536, false, "", 0x1DDE},
                    RoundTripCase{"MonochromeUncompressed", 1, 533, true, "0x0337", 0x0337},
                    RoundTripCase{"FourColours", 2, 533, false, "1000", 1000},
                    RoundTripCase{"FourColoursUncompressed", 2, 536, true, "", 0x1DDE},
                    RoundTripCase{"SixteenColours", 4, 536, false, "0336h", 0x0336},
                    RoundTripCase{"SixteenColoursUncompressed", 4, 533, true, "0x7FF0", 0x7FF0},
                    RoundTripCase{"Colours256", 8, 533, false, "", 0x1DDE},
                    RoundTripCase{"Colours256Uncompressed", 8, 536, true, "0x0400", 0x0400}),
    tools_test::CaseName());

std::vector<uint8_t> repeated(uint8_t value, size_t count) {
    return std::vector<uint8_t>(count, value);
}

std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> whole;
    for (const auto& piece : parts) whole.insert(whole.end(), piece.begin(), piece.end());
    return whole;
}

TEST(SelfviewRunLengthLine, KeepsTheWritersRules) {
    struct Case {
        const char* what;
        std::vector<uint8_t> line;
        std::vector<uint8_t> codes;
    };
    const Case cases[] = {
        {"lone values below C0h stand alone", {0x00, 0x41, 0xBF}, {0x00, 0x41, 0xBF}},
        {"a lone C0h or above is a run of one",
         {0x12, 0xC0, 0xFF, 0x12},
         {0x12, 0xC1, 0xC0, 0xC1, 0xFF, 0x12}},
        {"three equal values are one run", {0x07, 0x07, 0x07, 0x3A}, {0xC3, 0x07, 0x3A}},
        {"64 values: a full run and one alone", repeated(0x20, 64), {0xFF, 0x20, 0x20}},
        {"127 high values: three runs", repeated(0xE0, 127), {0xFF, 0xE0, 0xFF, 0xE0, 0xC1, 0xE0}},
        {"runs end where the value changes",
         joined({repeated(0x05, 70), repeated(0xC8, 4)}),
         {0xFF, 0x05, 0xC7, 0x05, 0xC4, 0xC8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> codes = {0x99};  // the line's codes are appended
        selfview_tool::appendRunLengthLine(c.line, codes);
        EXPECT_EQ(codes, joined({{0x99}, c.codes}));
    }
}

struct RefusalCase {
    std::string name;
    int bitDepth;  // 0: an RGB PNG
    int width;
    int height;
    uint8_t fill;
    std::string extraArguments;
    bool namesThePicture;  // otherwise the tool's name starts the line
    std::vector<std::string> mentions;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class SelfviewPictureRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(SelfviewPictureRefusal, OneLineAndNoOutput) {
    const RefusalCase& c = GetParam();
    const tools_test::TempDir inputs;
    const tools_test::TempDir out;
    const auto picture = inputs / "picture.png";
    if (c.bitDepth == 0) {
        writeRgbPng(picture);
    } else {
        content::IndexedImage image = filled(c.width, c.height, c.bitDepth, c.fill);
        // A worst case for the run code: no two neighbours alike, all of them C0h or above.
        if (c.fill >= selfview::kRunMarker) {
            for (size_t i = 1; i < image.pixels.size(); i += 2) ++image.pixels[i];
        }
        writePng(picture, image, c.bitDepth);
    }
    const ToolRun run =
        tools_test::runTool(kTool, inputs,
                            "--picture '" + picture.string() + "' --out '" +
                                (out / "container.bin").string() + "' " + c.extraArguments);
    EXPECT_NE(run.exitStatus, 0);
    const std::string start = c.namesThePicture ? picture.string() + ": " : "selfview-picture: ";
    EXPECT_EQ(run.stderrText.rfind(start, 0), 0u) << run.stderrText;
    EXPECT_EQ(std::ranges::count(run.stderrText, '\n'), 1) << run.stderrText;
    EXPECT_TRUE(run.stderrText.ends_with('\n')) << run.stderrText;
    for (const std::string& mention : c.mentions) {
        EXPECT_NE(run.stderrText.find(mention), std::string::npos) << run.stderrText;
    }
    EXPECT_TRUE(out.files().empty());
}

INSTANTIATE_TEST_SUITE_P(
    BadInputs, SelfviewPictureRefusal,
    testing::Values(
        RefusalCase{"NotIndexed", 0, 4, 2, 0, "", true, {"RGB", "indexed"}},
        RefusalCase{"TooWideFor256Colours", 8, 641, 200, 1, "", true, {"641x200", "640x480"}},
        RefusalCase{"TooTallFor256Colours", 8, 320, 481, 1, "", true, {"320x481", "640x480"}},
        RefusalCase{"TooWideFor16Colours", 4, 641, 1, 1, "", true, {"641x1", "640x480"}},
        RefusalCase{"TooTallFor4Colours", 2, 1, 481, 1, "", true, {"1x481", "640x480"}},
        RefusalCase{"MonochromeTooWide", 1, 721, 10, 1, "", true, {"721x10", "720x348 or 640x480"}},
        RefusalCase{"MonochromeFittingNeitherScreen",
                    1,
                    700,
                    349,
                    1,
                    "",
                    true,
                    {"700x349", "720x348 or 640x480"}},
        RefusalCase{"WiderThanEveryScreen", 8, 32768, 1, 1, "", true, {"32768x1", "640x480"}},
        RefusalCase{"TallerThanEveryScreen", 1, 1, 32768, 1, "", true, {"1x32768", "640x480"}},
        RefusalCase{"ContainerTooLargeForTheProgram",
                    8,
                    640,
                    480,
                    0xC0,
                    "",
                    true,
                    {std::to_string(selfview::kMaxContainerBytes)}},
        RefusalCase{"StreamOffsetInsideTheHeader",
                    8,
                    8,
                    8,
                    1,
                    "--stream-offset 0x0335",
                    false,
                    {"0x0335", "0336h"}},
        RefusalCase{"StreamOffsetPastASignedWord",
                    8,
                    8,
                    8,
                    1,
                    "--stream-offset 7FF1h",
                    false,
                    {"7FF1h", "7FF0h"}},
        RefusalCase{"StreamOffsetNotANumber",
                    8,
                    8,
                    8,
                    1,
                    "--stream-offset 12q",
                    false,
                    {"12q", "not a number"}},
        RefusalCase{
            "RepeatedPicture", 8, 8, 8, 1, "--picture x.png", false, {"--picture given twice"}},
        RefusalCase{"RepeatedUncompressed",
                    8,
                    8,
                    8,
                    1,
                    "--uncompressed --uncompressed",
                    false,
                    {"--uncompressed given twice"}},
        RefusalCase{"RepeatedStreamOffset",
                    8,
                    8,
                    8,
                    1,
                    "--stream-offset 0x400 --stream-offset 0x500",
                    false,
                    {"--stream-offset given twice"}}),
    tools_test::CaseName());

// The header's signed words, checked for pictures made in memory: the reader refuses files
// of such sizes before, as no screen shows them.
TEST(SelfviewPictureLimits, HeaderWordsHoldWidthHeightAndLineLength) {
    const struct {
        int bitDepth;
        int width;
        int height;
        std::vector<std::string> mentions;
    } cases[] = {
        {8, 32768, 1, {"32768 bytes", "bytesPerLine", "32767"}},
        {1, 1, 32768, {"1x32768", "32767"}},
    };
    for (const auto& c : cases) {
        const selfview_tool::SourcePicture picture{filled(c.width, c.height, c.bitDepth, 1),
                                                   c.bitDepth};
        try {
            selfview_tool::buildContainer(picture, {}, "p.png");
            ADD_FAILURE() << c.width << "x" << c.height << " accepted";
        } catch (const content::InputError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("p.png: ", 0), 0u) << message;
            for (const std::string& mention : c.mentions) {
                EXPECT_NE(message.find(mention), std::string::npos) << message;
            }
        }
    }
}

// The largest pictures each kind of screen shows whole are accepted.
TEST(SelfviewPictureLimits, LargestPicturesAreAccepted) {
    struct Case {
        int bitDepth;
        int width;
        int height;
    };
    for (const Case& c : {Case{8, 640, 480}, Case{4, 640, 480}, Case{2, 640, 480},
                          Case{1, 720, 348}, Case{1, 640, 480}}) {
        SCOPED_TRACE(std::to_string(c.bitDepth) + " bits, " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        const tools_test::TempDir dir;
        writePng(dir / "picture.png", filled(c.width, c.height, c.bitDepth, 1), c.bitDepth);
        const ToolRun run = tools_test::runTool(kTool, dir,
                                                "--picture '" + (dir / "picture.png").string() +
                                                    "' --out '" + (dir / "out.bin").string() + "'");
        EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
        EXPECT_TRUE(std::filesystem::exists(dir / "out.bin"));
    }
}

TEST(SelfviewPictureOutput, RefusalLeavesAnEarlierContainerAsItWas) {
    const tools_test::TempDir dir;
    writePng(dir / "wide.png", filled(641, 8, 8, 1), 8);
    const std::vector<uint8_t> earlier = tools_test::bytesOf("an earlier container");
    tools_test::writeBytes(dir / "out.bin", earlier);
    const ToolRun run = tools_test::runTool(kTool, dir,
                                            "--picture '" + (dir / "wide.png").string() +
                                                "' --out '" + (dir / "out.bin").string() + "'");
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_EQ(content::readFileBytes(dir / "out.bin"), earlier);
    EXPECT_EQ(dir.files().size(), 2u);  // the picture and the untouched container
}

// selfview's own picture: banded so that the run-length code packs it to well under a
// quarter of its 64000 pixel bytes, and decoding the container gives the picture back.
TEST(SelfviewArt, ContainerDecodesBackToThePicture) {
    const selfview_tool::SourcePicture picture = selfview_tool::readPicture(kArt);
    EXPECT_EQ(picture.bitDepth, 8);
    EXPECT_EQ(picture.image.width, 320);
    EXPECT_EQ(picture.image.height, 200);
    const std::vector<uint8_t> container =
        selfview_tool::buildContainer(picture, {}, kArt.string());
    EXPECT_EQ(expectStreamDecodesTo(container, picture.image, picture.bitDepth), container.size());
    const size_t streamBytes =
        container.size() - selfview::roundedStreamOffset(selfview_tool::kDefaultStreamOffset);
    EXPECT_LT(streamBytes, picture.image.pixels.size() / 4);
}

}  // namespace
