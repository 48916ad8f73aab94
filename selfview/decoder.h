#pragma once
// The picture decoder: one plane line at a time from the picture stream straight to its
// destination, run-length encoded or copied. Source and destination are small types: the
// viewer reads the machine's memory and writes video memory (stepping into the next bank
// where a line crosses one); the picture tool's checks decode into plain buffers.
//
//   Source: uint8_t next()            the next stream byte
//   Sink:   void put(uint8_t value)   store at the destination and step it

#include <algorithm>
#include <cstdint>

#include "selfview/container.h"

namespace selfview {

// Lengths of one plane line, fixed once the screen is known.
struct LineLengths {
    int16_t decodedBytes = 0;  // bytes one plane line decodes to
    int16_t visibleBytes = 0;  // of those, the bytes stored on the screen line
    int16_t rawAdvance = 0;    // stream bytes of one uncompressed picture line, all planes
};

constexpr LineLengths lineLengths(const PictureHeader& h, int16_t screenBytesPerLine) {
    LineLengths l;
    if (h.planar()) {
        l.decodedBytes = static_cast<int16_t>((h.width + 7) / 8);
        l.rawAdvance = static_cast<int16_t>(l.decodedBytes * h.bitsPerPixel);
    } else {
        l.decodedBytes = h.bytesPerLine;
        l.rawAdvance = h.bytesPerLine;
    }
    l.visibleBytes = std::min(l.decodedBytes, screenBytesPerLine);
    return l;
}

// A run code: the two top bits set, the low six the count; the value follows.
constexpr uint8_t kRunMarker = 0xC0;
constexpr uint8_t kRunCountMask = 0x3F;

// Decodes one run-length encoded plane line and returns the stream bytes it consumed. A run
// reaching past the line's end is counted but its surplus is dropped: the next line starts
// with the next code.
template <typename Source, typename Sink>
int decodeRunLengthLine(Source& in, Sink& out, const LineLengths& l) {
    int consumed = 0;
    int counter = 0;
    while (counter < l.decodedBytes) {
        const uint8_t b = in.next();
        ++consumed;
        if ((b & kRunMarker) == kRunMarker) {
            const int n = b & kRunCountMask;
            const uint8_t v = in.next();
            ++consumed;
            for (int i = 0; i < n; ++i) {
                if (counter < l.visibleBytes) out.put(v);
                ++counter;
            }
        } else {
            if (counter < l.visibleBytes) out.put(b);
            ++counter;
        }
    }
    return consumed;
}

// Copies one uncompressed plane line: the visible bytes are stored, and the source moves on
// by the whole plane line.
template <typename Source, typename Sink>
void copyLine(Source& in, Sink& out, const LineLengths& l) {
    for (int i = 0; i < l.decodedBytes; ++i) {
        const uint8_t b = in.next();
        if (i < l.visibleBytes) out.put(b);
    }
}

}  // namespace selfview
