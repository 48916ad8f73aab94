#pragma once
// The picture container: the program image that carries the picture. A jump over the header,
// nine header words, reserved bytes, the picture tool's signature, a 256-entry palette of
// 8-bit intensities, the viewer's own region, and last the picture stream. All words are
// little-endian; offsets count from the container's first byte.

#include <cstddef>
#include <cstdint>
#include <span>

namespace selfview {

constexpr size_t kEntryJumpOffset = 0x0000;  // E9h and a displacement counted from 0003h
constexpr uint8_t kEntryJumpOpcode = 0xE9;
constexpr size_t kHeaderOffset = 0x0003;
constexpr size_t kStreamOffsetField = 0x0009;
constexpr size_t kWidthField = 0x000B;
constexpr size_t kHeightField = 0x000D;
constexpr size_t kBytesPerLineField = 0x000F;
constexpr size_t kBitsPerPixelField = 0x0011;
constexpr size_t kEncodingField = 0x0013;
constexpr size_t kReservedOffset = 0x0015;  // 8 bytes, zero
constexpr size_t kReservedBytes = 8;
constexpr size_t kSignatureOffset = 0x001D;  // the tool's name and version, never read
constexpr size_t kSignatureBytes = 0x0036 - kSignatureOffset;
constexpr size_t kPaletteOffset = 0x0036;  // 256 x red, green, blue, 0-255 each
constexpr size_t kPaletteBytes = 768;
constexpr size_t kViewerOffset = 0x0336;  // the viewer's region runs from here to the stream
constexpr size_t kMinimumContainerBytes = kViewerOffset;

// What the picture tool stores in the three header words the viewer never reads.
constexpr uint16_t kHeaderWord0 = 0xA7CE;
constexpr uint16_t kHeaderWord1 = 0x0001;
constexpr uint16_t kHeaderWord2 = 0x0002;

constexpr int16_t kRunLengthEncoding = 2;

// A DOS executable header that may stand in front of the container in a file.
constexpr size_t kExecutableHeaderBytes = 64;

// The fields the viewer reads, signed as it compares them.
struct PictureHeader {
    int16_t streamOffset = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t bytesPerLine = 0;
    int16_t bitsPerPixel = 0;
    int16_t encoding = 0;

    constexpr bool runLength() const { return encoding == kRunLengthEncoding; }
    constexpr bool planar() const { return bitsPerPixel >= 2 && bitsPerPixel <= 4; }
    // Planes a picture line holds: its bits per pixel when planar, otherwise one.
    constexpr int planes() const { return planar() ? bitsPerPixel : 1; }
};

inline uint16_t readWord(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Reads the header of a container at least kMinimumContainerBytes long.
PictureHeader readPictureHeader(std::span<const uint8_t> container);

// The stream begins at the first multiple of 16 at or after the stored offset.
constexpr uint16_t roundedStreamOffset(uint16_t stored) {
    return static_cast<uint16_t>((stored + 15u) & ~15u);
}

}  // namespace selfview
