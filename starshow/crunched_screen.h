#pragma once
// The crunched text-screen format: a byte code that stores characters once, colours only where
// they change and runs of one character as a count. It has no header, terminator or checksum;
// its length is kept apart. This header holds the codes and the decoder, which has no
// dependency on the machine so that the tool that builds crunched screens checks its output
// with the very same logic.

#include <cstdint>
#include <span>

namespace starshow {

inline constexpr uint32_t kTextScreenBytes = 80 * 25 * 2;
inline constexpr uint32_t kTextRowBytes = 80 * 2;

// Byte values that are codes rather than characters.
namespace crunch {
inline constexpr uint8_t kLastForeground = 15;   // 0-15: foreground colour
inline constexpr uint8_t kFirstBackground = 16;  // 16-23: background colour byte - 16
inline constexpr uint8_t kLastBackground = 23;
inline constexpr uint8_t kNextRow = 24;
inline constexpr uint8_t kSpaceRun = 25;      // n: n + 1 spaces
inline constexpr uint8_t kCharacterRun = 26;  // n, ch: n + 1 times ch
inline constexpr uint8_t kBlinkToggle = 27;
inline constexpr uint8_t kFirstCharacter = 32;  // 28-31 do nothing
inline constexpr uint8_t kSpace = 0x20;
inline constexpr int kMaxRunCells = 256;
}  // namespace crunch

// Expands `length` bytes of `source` (never more than the span holds) into a text screen,
// starting at its first cell. Every cell goes out as two calls, write(offset, character) and
// write(offset + 1, attribute), with offsets from the screen's first byte; cells past the
// 4000-byte screen are dropped. The attribute starts at 0 (black on black). A run whose
// operand bytes lie beyond the length is dropped. Cells the data does not reach are not
// touched.
template <typename WriteByte>
void decodeCrunchedScreen(std::span<const uint8_t> source, uint16_t length, WriteByte&& write) {
    const size_t end = length < source.size() ? length : source.size();
    uint8_t attribute = 0;
    uint32_t rowStart = 0;
    uint32_t position = 0;
    const auto putCells = [&](uint8_t character, int count) {
        for (int i = 0; i < count; ++i, position += 2) {
            if (position >= kTextScreenBytes) continue;
            write(position, character);
            write(position + 1, attribute);
        }
    };
    size_t next = 0;
    while (next < end) {
        const uint8_t code = source[next++];
        if (code <= crunch::kLastForeground) {
            attribute = static_cast<uint8_t>((attribute & 0xF0) | code);
        } else if (code <= crunch::kLastBackground) {
            attribute =
                static_cast<uint8_t>((attribute & 0x8F) | ((code - crunch::kFirstBackground) << 4));
        } else if (code == crunch::kNextRow) {
            // From the row start, not the write position: a row written past its 80th cell
            // spilled into the next one, which is then started again all the same.
            rowStart += kTextRowBytes;
            position = rowStart;
        } else if (code == crunch::kSpaceRun) {
            if (end - next < 1) break;
            putCells(crunch::kSpace, source[next++] + 1);
        } else if (code == crunch::kCharacterRun) {
            if (end - next < 2) break;
            const int count = source[next++] + 1;
            putCells(source[next++], count);
        } else if (code == crunch::kBlinkToggle) {
            attribute ^= 0x80;
        } else if (code >= crunch::kFirstCharacter) {
            putCells(code, 1);
        }
    }
}

}  // namespace starshow
