#include "selfview/container_file.h"

#include <fstream>
#include <iterator>

#include "selfview/container.h"
#include "selfview/decoder.h"

namespace selfview {

namespace {

// The most lines any display shows: the decoder never reads more.
constexpr int kMostLinesShown = 480;

// The viewer reads a line through a 16-bit offset in one segment: the first line from the
// stream offset, every later one from the low four bits of the previous line's start plus
// its advance. A line reaching past the segment's end would wrap round to its start, and the
// lines after it would be read from elsewhere than the walk below; the last paragraph is kept
// free because a chipset display reads one plane a line and may start up to 15 bytes later.
constexpr size_t kSegmentBytes = 0x10000;
constexpr size_t kParagraphBytes = 16;
constexpr size_t kLastLineEndInSegment = kSegmentBytes - kParagraphBytes;

struct PastTheEnd {};

// Reads the stream as the viewer would, refusing to go past the end.
struct BoundedSource {
    std::span<const uint8_t> bytes;
    size_t at;
    uint8_t next() {
        if (at >= bytes.size()) throw PastTheEnd{};
        return bytes[at++];
    }
};

struct NoSink {
    void put(uint8_t) {}
};

}  // namespace

void checkContainer(std::span<const uint8_t> container) {
    if (container.size() < kMinimumContainerBytes) {
        throw ContainerError(std::to_string(container.size()) +
                             " bytes: too short for the header and palette (" +
                             std::to_string(kMinimumContainerBytes) + " bytes)");
    }
    if (container.size() > kMaxContainerBytes) {
        throw ContainerError(std::to_string(container.size()) + " bytes: more than the " +
                             std::to_string(kMaxContainerBytes / 1024) + " KiB of program memory");
    }
    const PictureHeader h = readPictureHeader(container);
    if (h.bitsPerPixel < 1 || h.bitsPerPixel > 8) {
        throw ContainerError("bits per pixel " + std::to_string(h.bitsPerPixel) +
                             " (a picture has 1 to 8)");
    }
    if (h.height < 1) throw ContainerError("height " + std::to_string(h.height) + " (at least 1)");

    // Decode every line that any display would show, reading nothing but the stream; the
    // lengths do not depend on the screen, only what is stored does.
    const size_t start = roundedStreamOffset(readWord(container, kStreamOffsetField));
    LineLengths lengths = lineLengths(h, 0);
    lengths.visibleBytes = 0;
    BoundedSource in{container, start};
    NoSink out;
    size_t lineStart = start;
    size_t offsetInSegment = start;
    const int lines = std::min<int>(h.height, kMostLinesShown);
    try {
        for (int line = 0; line < lines; ++line) {
            in.at = lineStart;
            int consumed = 0;
            for (int plane = 0; plane < h.planes(); ++plane) {
                if (h.runLength()) {
                    consumed += decodeRunLengthLine(in, out, lengths);
                } else {
                    copyLine(in, out, lengths);
                }
            }
            const size_t advance = h.runLength()
                                       ? static_cast<size_t>(consumed)
                                       : static_cast<size_t>(std::max<int>(lengths.rawAdvance, 0));
            if (offsetInSegment + advance > kLastLineEndInSegment) {
                throw ContainerError("picture line " + std::to_string(line + 1) + " takes " +
                                     std::to_string(advance) + " bytes of the stream from offset " +
                                     std::to_string(offsetInSegment) +
                                     " of the 64 KiB segment the viewer reads it from, past " +
                                     std::to_string(kLastLineEndInSegment) +
                                     "; the viewer would wrap round to the segment's start");
            }
            offsetInSegment = offsetInSegment % kParagraphBytes + advance;
            lineStart += advance;
        }
    } catch (const PastTheEnd&) {
        throw ContainerError("the picture stream ends before the lines the header promises (" +
                             std::to_string(lines) + " lines of " + std::to_string(h.bitsPerPixel) +
                             " bits per pixel from offset " + std::to_string(start) + ")");
    }
}

std::vector<uint8_t> loadContainerFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw ContainerError(path + ": cannot read");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    if (file.bad()) throw ContainerError(path + ": cannot read");
    if (bytes.size() >= kExecutableHeaderBytes && bytes[0] == 'M' && bytes[1] == 'Z') {
        bytes.erase(bytes.begin(), bytes.begin() + kExecutableHeaderBytes);
    }
    try {
        checkContainer(bytes);
    } catch (const ContainerError& e) {
        throw ContainerError(path + ": " + e.what());
    }
    return bytes;
}

}  // namespace selfview
