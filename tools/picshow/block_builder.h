#pragma once
// The two blocks built into picshow: the picture with its VGA palette, and the text screen
// shown after it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content/indexed_image.h"
#include "content/text_screen.h"

namespace picshow_tool {

inline constexpr int kPictureWidthPx = 320;
inline constexpr int kPictureHeightPx = 200;
inline constexpr size_t kDacEntries = 256;
inline constexpr size_t kDacBytes = kDacEntries * 3;  // red, green, blue in 6 bits each
inline constexpr size_t kPictureBlockBytes =
    kDacBytes + static_cast<size_t>(kPictureWidthPx) * kPictureHeightPx;  // 64768
// picshow copies the text block up to the first 63h, 00h pair, so the block ends with one.
inline constexpr uint8_t kTextTerminatorFirst = 0x63;
inline constexpr uint8_t kTextTerminatorSecond = 0x00;
inline constexpr size_t kTextBlockBytes = content::kScreenBytes + 2;  // 4002
// picshow leaves the cursor at the start of row 23 (counted from 1), and DOS writes its
// prompt from there: rows 23 to 25 must be as a cleared screen leaves them.
inline constexpr int kFirstCursorRow = 23;

// What picshow-blocks reads of the picture: exactly the 320x200 of mode 13h.
inline constexpr content::PictureLimit kPictureLimit{kPictureWidthPx, kPictureHeightPx,
                                                     "it must be exactly 320x200"};

// The DAC palette (each 8-bit value >> 2, missing entries 0) followed by the pixels.
// source names the picture in error messages.
std::vector<uint8_t> buildPictureBlock(const content::IndexedImage& picture,
                                       const std::string& source);

// Offset of the first 63h, 00h pair in bytes, at any offset, if there is one.
std::optional<size_t> findTextTerminator(std::span<const uint8_t> bytes);

// The screen followed by the terminator. Refuses a screen that writes anything but spaces on
// 07h on rows 23 to 25, naming the row and column, and a screen that holds a terminator pair
// of its own, naming the cell it starts in.
std::vector<uint8_t> buildTextBlock(const content::TextScreen& screen, const std::string& source);

}  // namespace picshow_tool
