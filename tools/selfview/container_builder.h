#pragma once
// selfview's picture container made from an indexed PNG: the entry jump, the header, the
// tool's signature, the palette, an empty viewer region and the picture stream, run-length
// encoded or stored as it is.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "content/indexed_image.h"
#include "selfview/container.h"

namespace selfview_tool {

// The stored stream offset used unless another is given. It is not a multiple of 16, so the
// viewer's rounding at start always has work to do: the stream begins at 1DE0h.
inline constexpr uint16_t kDefaultStreamOffset = 0x1DDE;
// The stream may not overlap the header and palette in front of the viewer's region.
inline constexpr uint16_t kLowestStreamOffset = selfview::kViewerOffset;
// The viewer takes the rounded offset as a signed word: 7FF0h is the last one it reaches.
inline constexpr uint16_t kHighestStreamOffset = 0x7FF0;

// Written at the signature's place, padded with zeros; the viewer never reads it.
inline constexpr char kSignature[] = "artpack picture tool 1.0";
static_assert(sizeof kSignature <= selfview::kSignatureBytes);

// The widest run a run code holds.
inline constexpr size_t kLongestRun = 63;

// An indexed PNG with the bit depth it was stored at, which decides the picture's layout:
// 1 = monochrome, 2 and 4 = planar, 8 = one byte a pixel.
struct SourcePicture {
    content::IndexedImage image;
    int bitDepth = 8;
};

// What selfview-picture reads: the largest picture any of the screens shows whole.
inline constexpr content::PictureLimit kPictureLimit{
    720, 480, "a monochrome picture must fit 720x348 or 640x480, any other 640x480"};

// Reads an indexed PNG (refusals as content::readIndexedPng, with kPictureLimit) and its bit
// depth.
SourcePicture readPicture(const std::filesystem::path& path);

struct ContainerOptions {
    bool runLength = true;
    uint16_t streamOffset = kDefaultStreamOffset;  // stored as it is; kLowest..kHighest
};

// The whole container. Refuses, with an InputError naming source, a picture the header's
// words cannot describe, no screen can show whole, or whose container would not fit the
// program's memory (selfview::kMaxContainerBytes).
std::vector<uint8_t> buildContainer(const SourcePicture& picture, const ContainerOptions& options,
                                    const std::string& source);

// Picture line y as the stream carries it before encoding: one plane line for 1 and 8 bits
// per pixel, bitsPerPixel plane lines (plane 0 first) for planar pictures. Bits go MSB
// leftmost; the bits past the last pixel of a line are zero.
std::vector<std::vector<uint8_t>> planeLines(const content::IndexedImage& image, int bitsPerPixel,
                                             int y);

// Appends the run-length codes of one plane line to out, as short as the code allows: bytes
// of C0h and above always in runs, runs of 1 to 63 bytes, none reaching past the line.
void appendRunLengthLine(std::span<const uint8_t> line, std::vector<uint8_t>& out);

// selfview-picture's command line.
struct CommandLine {
    std::string picture;
    std::string out;
    ContainerOptions container;
};

// Throws content::UsageError for an unknown or repeated option, a missing value or file, and
// a stream offset that is no number or lies outside kLowestStreamOffset-kHighestStreamOffset.
CommandLine parseCommandLine(int argc, char** argv);

}  // namespace selfview_tool
