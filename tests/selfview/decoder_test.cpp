#include "selfview/decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace selfview {
namespace {

struct VectorSource {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    uint8_t next() { return bytes.at(at++); }
};

struct VectorSink {
    std::vector<uint8_t> stored;
    void put(uint8_t v) { stored.push_back(v); }
};

TEST(Decoder, RunLengthLinesStoreWhatIsVisibleAndDropTheSurplusOfARun) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        int16_t decodedBytes, visibleBytes;
        std::vector<uint8_t> stored;  // of the first line
        size_t consumed;              // by the first line
    };
    const Case cases[] = {
        {"single bytes", {0x01, 0xBF, 0x00}, 3, 3, {0x01, 0xBF, 0x00}, 3},
        {"C1h C5h is one pixel of C5h", {0xC1, 0xC5, 0x07}, 2, 2, {0xC5, 0x07}, 3},
        {"a run ending the line", {0x05, 0xC3, 0x09}, 4, 4, {0x05, 0x09, 0x09, 0x09}, 3},
        // The run of 6 fills the last 3 bytes; its other 3 are dropped, not carried over.
        {"a run across the line end", {0x05, 0xC6, 0x09, 0x44}, 4, 4, {0x05, 0x09, 0x09, 0x09}, 3},
        // A picture wider than the screen: decoded whole, stored up to the screen's edge.
        {"wider than the screen", {0xC8, 0x03, 0x04}, 9, 5, {3, 3, 3, 3, 3}, 3},
        {"nothing visible", {0x01, 0x02}, 2, 0, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VectorSource in{c.stream};
        VectorSink out;
        const LineLengths l{c.decodedBytes, c.visibleBytes, c.decodedBytes};
        EXPECT_EQ(decodeRunLengthLine(in, out, l), static_cast<int>(c.consumed));
        EXPECT_EQ(in.at, c.consumed);
        EXPECT_EQ(out.stored, c.stored);
    }
}

TEST(Decoder, UncompressedLinesMoveOnByTheWholeLine) {
    const std::vector<uint8_t> stream = {1, 2, 3, 4, 5, 6};
    VectorSource in{stream};
    VectorSink out;
    copyLine(in, out, LineLengths{4, 2, 4});
    EXPECT_EQ(out.stored, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(in.at, 4u);
}

TEST(Decoder, LineLengthsFollowThePictureKind) {
    struct Case {
        PictureHeader header;
        int16_t screenBytes;
        LineLengths expected;
    };
    const Case cases[] = {
        {{.width = 320, .bytesPerLine = 320, .bitsPerPixel = 8}, 320, {320, 320, 320}},
        {{.width = 320, .bytesPerLine = 320, .bitsPerPixel = 8}, 640, {320, 320, 320}},
        {{.width = 1000, .bytesPerLine = 1000, .bitsPerPixel = 8}, 640, {1000, 640, 1000}},
        // Planar: the width decides, bytesPerLine is ignored.
        {{.width = 320, .bytesPerLine = 999, .bitsPerPixel = 4}, 80, {40, 40, 160}},
        {{.width = 13, .bytesPerLine = 0, .bitsPerPixel = 2}, 80, {2, 2, 4}},
        {{.width = 800, .bytesPerLine = 100, .bitsPerPixel = 3}, 80, {100, 80, 300}},
        // Monochrome: bytesPerLine decides.
        {{.width = 999, .bytesPerLine = 90, .bitsPerPixel = 1}, 80, {90, 80, 90}},
    };
    for (const Case& c : cases) {
        const LineLengths l = lineLengths(c.header, c.screenBytes);
        EXPECT_EQ(l.decodedBytes, c.expected.decodedBytes);
        EXPECT_EQ(l.visibleBytes, c.expected.visibleBytes);
        EXPECT_EQ(l.rawAdvance, c.expected.rawAdvance);
    }
}

}  // namespace
}  // namespace selfview
