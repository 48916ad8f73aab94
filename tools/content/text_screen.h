#pragma once
// An 80x25 colour text screen as it sits in video memory: for each cell a CP437 character byte
// followed by an attribute byte (bits 0-3 foreground, 4-6 background, 7 blink).

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace content {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr size_t kCellBytes = 2;
inline constexpr size_t kScreenBytes = kScreenColumns * kScreenRows * kCellBytes;  // 4000
inline constexpr uint8_t kBlankCharacter = 0x20;
inline constexpr uint8_t kDefaultAttribute = 0x07;  // light grey on black

// The parts of an attribute byte.
inline constexpr uint8_t kForegroundBits = 0x0f;
inline constexpr uint8_t kIntenseBit = 0x08;  // of the foreground: the bright colours 8-15
inline constexpr uint8_t kBackgroundBits = 0x70;
inline constexpr int kBackgroundShift = 4;
inline constexpr uint8_t kBlinkBit = 0x80;

struct TextScreen {
    std::array<uint8_t, kScreenBytes> bytes;

    TextScreen() { fill(kBlankCharacter, kDefaultAttribute); }

    // Rows and columns count from 0 here.
    static constexpr size_t offsetOf(int row, int column) {
        return (static_cast<size_t>(row) * kScreenColumns + column) * kCellBytes;
    }
    uint8_t character(int row, int column) const { return bytes[offsetOf(row, column)]; }
    uint8_t attribute(int row, int column) const { return bytes[offsetOf(row, column) + 1]; }
    void put(int row, int column, uint8_t character, uint8_t attribute) {
        bytes[offsetOf(row, column)] = character;
        bytes[offsetOf(row, column) + 1] = attribute;
    }
    // How many cells of the row, from the left, it takes to hold every cell that differs from
    // a cleared screen's (a space on 07h); 0 for a row that is all such cells.
    int usedColumns(int row) const {
        int end = kScreenColumns;
        while (end > 0 && character(row, end - 1) == kBlankCharacter &&
               attribute(row, end - 1) == kDefaultAttribute) {
            --end;
        }
        return end;
    }
    void fill(uint8_t character, uint8_t attribute) {
        for (size_t i = 0; i < kScreenBytes; i += kCellBytes) {
            bytes[i] = character;
            bytes[i + 1] = attribute;
        }
    }
};

// The most a SAUCE record adds to a file: the 1Ah before it, "COMNT" and 255 comment lines
// of 64 bytes, and the 128-byte record itself.
inline constexpr size_t kMaxSauceBytes = 1 + 5 + 255 * 64 + 128;

// The data without a trailing SAUCE record (and its comment block and the 1Ah before it).
std::span<const uint8_t> withoutSauce(std::span<const uint8_t> data);

// A raw screen dump: exactly 4000 bytes, or more only if the rest is a SAUCE record.
TextScreen parseBinScreen(std::span<const uint8_t> data);

// ANSI art as DOS's ANSI.SYS draws it on a freshly cleared 80x25 screen. Errors name the line
// and byte offset of the offending byte.
TextScreen parseAnsiScreen(std::span<const uint8_t> data);

// ANSI art that draws screen on a cleared screen, for parseAnsiScreen and ANSI.SYS alike: each
// row is placed with a cursor position and written up to its usedColumns() (a row without any
// is left out), with a colour change wherever the attribute changes. It ends with plain
// colours, the cursor at the start of cursorRow (counted from 1) and an end-of-file 1Ah.
std::string formatAnsiScreen(const TextScreen& screen, int cursorRow);

// Chooses the format by extension (.bin or .ans, any case). Errors are prefixed with the path.
// A .bin file may take kScreenBytes + kMaxSauceBytes, an .ans file 1 MiB.
TextScreen readTextScreenFile(const std::filesystem::path& path);

}  // namespace content
