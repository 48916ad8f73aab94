#include "selfview/container.h"

namespace selfview {

PictureHeader readPictureHeader(std::span<const uint8_t> container) {
    const auto field = [&](size_t at) { return static_cast<int16_t>(readWord(container, at)); };
    return PictureHeader{
        .streamOffset = field(kStreamOffsetField),
        .width = field(kWidthField),
        .height = field(kHeightField),
        .bytesPerLine = field(kBytesPerLineField),
        .bitsPerPixel = field(kBitsPerPixelField),
        .encoding = field(kEncodingField),
    };
}

}  // namespace selfview
