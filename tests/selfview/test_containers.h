#pragma once
// Hand-made picture containers and streams for selfview's tests.

#include <array>
#include <cstdint>
#include <vector>

#include "selfview/container.h"

namespace selfview::test {

struct TestPicture {
    int16_t width = 320;
    int16_t height = 200;
    int16_t bytesPerLine = 320;
    int16_t bitsPerPixel = 8;
    int16_t encoding = kRunLengthEncoding;
    uint16_t storedStreamOffset = 0x0345;  // rounded up to 0350h at start
    std::array<uint8_t, kPaletteBytes> palette{};
    std::vector<uint8_t> stream;
};

inline void putWord(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline std::vector<uint8_t> makeContainer(const TestPicture& spec) {
    const size_t streamStart = roundedStreamOffset(spec.storedStreamOffset);
    std::vector<uint8_t> bytes(streamStart, 0);
    bytes[0] = kEntryJumpOpcode;
    putWord(bytes, 1, static_cast<uint16_t>(kViewerOffset - 3));
    putWord(bytes, 3, kHeaderWord0);
    putWord(bytes, 5, kHeaderWord1);
    putWord(bytes, 7, kHeaderWord2);
    putWord(bytes, kStreamOffsetField, spec.storedStreamOffset);
    putWord(bytes, kWidthField, static_cast<uint16_t>(spec.width));
    putWord(bytes, kHeightField, static_cast<uint16_t>(spec.height));
    putWord(bytes, kBytesPerLineField, static_cast<uint16_t>(spec.bytesPerLine));
    putWord(bytes, kBitsPerPixelField, static_cast<uint16_t>(spec.bitsPerPixel));
    putWord(bytes, kEncodingField, static_cast<uint16_t>(spec.encoding));
    std::copy(spec.palette.begin(), spec.palette.end(), bytes.begin() + kPaletteOffset);
    bytes.insert(bytes.end(), spec.stream.begin(), spec.stream.end());
    return bytes;
}

// Run codes for `count` bytes of `value`, in runs of at most 63.
inline void appendRuns(std::vector<uint8_t>& stream, uint8_t value, int count) {
    while (count > 0) {
        const int n = count > 63 ? 63 : count;
        stream.push_back(static_cast<uint8_t>(0xC0 | n));
        stream.push_back(value);
        count -= n;
    }
}

// A 256-colour picture (320x200 unless asked otherwise) whose line y is all colour y + 1,
// run-length encoded.
inline TestPicture stripedPicture(int16_t width = 320, int16_t height = 200) {
    TestPicture spec;
    spec.width = width;
    spec.height = height;
    spec.bytesPerLine = width;
    for (int y = 0; y < spec.height; ++y)
        appendRuns(spec.stream, static_cast<uint8_t>(y + 1), width);
    for (int i = 0; i < 256; ++i) {
        spec.palette[i * 3] = static_cast<uint8_t>(i);
        spec.palette[i * 3 + 1] = static_cast<uint8_t>(255 - i);
        spec.palette[i * 3 + 2] = 0xFF;
    }
    return spec;
}

}  // namespace selfview::test
