#include "host/recording/gif_lzw.h"

#include <algorithm>
#include <cstring>

namespace pc::recording {

namespace {

constexpr int kMaxCodeBits = 12;
constexpr uint32_t kCodeMask = (1u << kMaxCodeBits) - 1;
// The dictionary starts over before its last code, as giflib's encoder does.
constexpr uint32_t kLastCode = 4095;
constexpr uint32_t kMaxGeneration = (1u << (32 - kMaxCodeBits)) - 1;
constexpr size_t kBlockBytes = 255;

}  // namespace

size_t GifLzw::runIndex(uint32_t color, uint32_t length) {
    return static_cast<size_t>(color) * (kLastCode + 2) + length;
}

void GifLzw::startGeneration() {
    if (++generation_ > kMaxGeneration) {
        std::fill(table_.begin(), table_.end(), 0u);
        generation_ = 1;
    }
}

void GifLzw::compress(const uint8_t* pixels, size_t count, int minCodeSize,
                      std::vector<uint8_t>& out) {
    const uint32_t alphabet = 1u << minCodeSize;
    const uint32_t clear = alphabet;
    const uint32_t endOfData = clear + 1;
    const size_t tableSize = static_cast<size_t>(kLastCode + 1) << minCodeSize;
    if (table_.size() < tableSize) table_.resize(tableSize, 0u);
    // Local pointers: the stores of the packed codes below could otherwise alias the vectors.
    uint32_t* const table = table_.data();
    uint16_t* const runCodes = runCodes_.data();
    uint16_t* const longestRun = longestRun_.data();
    const auto runCode = [&](uint32_t color, uint32_t length) -> uint32_t {
        return length == 1 ? color : runCodes[runIndex(color, length)];
    };
    // At most one code a pixel, a clear code every few thousand, and the first and last codes;
    // 8 spare bytes for the 64-bit stores below.
    packed_.resize((count + count / 1024 + 4) * kMaxCodeBits / 8 + 16);
    uint8_t* byte = packed_.data();
    uint64_t pending = 0;  // bits not yet stored, least significant first
    int pendingBits = 0;
    uint32_t next = 0;
    int bits = 0;
    const auto emit = [&](uint32_t code) {
        pending |= static_cast<uint64_t>(code) << pendingBits;
        pendingBits += bits;
        if (pendingBits >= 32) {
            std::memcpy(byte, &pending, sizeof pending);  // little-endian: low bytes first
            byte += 4;
            pending >>= 32;
            pendingBits -= 32;
        }
    };
    const auto restart = [&] {
        startGeneration();
        next = endOfData + 1;
        bits = minCodeSize + 1;
        std::fill(longestRun, longestRun + 256, uint16_t{1});  // a pixel is its own code
    };
    // After each code of the picture, the code size grows once the next code to be made needs
    // another bit.
    const auto put = [&](uint32_t code) {
        emit(code);
        if (next >= (1u << bits) && bits < kMaxCodeBits) ++bits;
    };

    restart();
    emit(clear);
    if (count > 0) {
        uint32_t tag = generation_ << kMaxCodeBits;
        uint32_t prefix = pixels[0];
        // When the prefix is a run of one colour (runLength copies of runColor; 0 when it is
        // not a run), a run in the picture is matched through runCodes_ in one step: such runs
        // are most of a stretched picture.
        uint32_t runColor = prefix;
        uint32_t runLength = 1;
        size_t i = 1;
        while (i < count) {
            const uint32_t pixel = pixels[i];
            if (runLength > 0 && pixel == runColor) {
                size_t left = 1;
                while (i + left < count && pixels[i + left] == pixel) ++left;
                for (;;) {
                    const uint32_t known = longestRun[pixel] - runLength;
                    if (left <= known) {
                        runLength += static_cast<uint32_t>(left);
                        i += left;
                        prefix = runCode(pixel, runLength);
                        break;
                    }
                    // The longest run in the dictionary, followed by one more of its colour.
                    runLength += known;
                    i += known;
                    left -= known;
                    prefix = runCode(pixel, runLength);
                    put(prefix);
                    if (next >= kLastCode) {
                        emit(clear);
                        restart();
                        tag = generation_ << kMaxCodeBits;
                    } else {
                        table[(static_cast<size_t>(prefix) << minCodeSize) | pixel] = tag | next;
                        longestRun[pixel] = static_cast<uint16_t>(runLength + 1);
                        runCodes[runIndex(pixel, runLength + 1)] = static_cast<uint16_t>(next);
                        ++next;
                    }
                    prefix = pixel;
                    runLength = 1;
                    ++i;
                    if (--left == 0) break;
                }
                continue;
            }
            uint32_t& entry = table[(static_cast<size_t>(prefix) << minCodeSize) | pixel];
            if ((entry & ~kCodeMask) == tag) {
                prefix = entry & kCodeMask;
                runLength = 0;
                ++i;
                continue;
            }
            put(prefix);
            if (next >= kLastCode) {
                emit(clear);
                restart();
                tag = generation_ << kMaxCodeBits;
            } else {
                entry = tag | next++;
            }
            prefix = pixel;
            runColor = pixel;
            runLength = 1;
            ++i;
        }
        put(prefix);
    }
    emit(endOfData);
    while (pendingBits > 0) {
        *byte++ = static_cast<uint8_t>(pending);
        pending >>= 8;
        pendingBits -= 8;
    }
    // Cut into sub-blocks, each led by its length.
    const size_t length = static_cast<size_t>(byte - packed_.data());
    for (size_t at = 0; at < length; at += kBlockBytes) {
        const size_t n = std::min(kBlockBytes, length - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), packed_.data() + at, packed_.data() + at + n);
    }
}

}  // namespace pc::recording
