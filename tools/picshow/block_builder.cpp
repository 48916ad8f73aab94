#include "picshow/block_builder.h"

#include <algorithm>
#include <string>

#include "content/describe.h"
#include "content/input_error.h"

namespace picshow_tool {
namespace {

constexpr int kDacShiftBits = 2;  // the VGA DAC takes 6 bits per colour component

std::string cellName(size_t cellIndex) {
    const size_t row = cellIndex / content::kScreenColumns;
    const size_t column = cellIndex % content::kScreenColumns;
    return "cell row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1);
}

std::string describeTerminatorAt(std::span<const uint8_t> screen, size_t offset) {
    const size_t cell = offset / content::kCellBytes;
    if (offset % content::kCellBytes == 0) {
        return cellName(cell) + ": " + content::describeCharacter(screen[offset]) +
               " on attribute " + content::hexByte(screen[offset + 1]) +
               " would end the text block early";
    }
    return cellName(cell) + ": attribute " + content::hexByte(screen[offset]) +
           " followed by character " + content::hexByte(screen[offset + 1]) +
           " in the next cell (" + cellName(cell + 1) + ") would end the text block early";
}

}  // namespace

std::vector<uint8_t> buildPictureBlock(const content::IndexedImage& picture,
                                       const std::string& source) {
    if (picture.width != kPictureWidthPx || picture.height != kPictureHeightPx) {
        throw content::InputError(source + ": picture is " + std::to_string(picture.width) + "x" +
                                  std::to_string(picture.height) + " pixels; " +
                                  std::string(kPictureLimit.rule));
    }
    if (picture.palette.size() > kDacEntries) {
        throw content::InputError(source + ": palette has " +
                                  std::to_string(picture.palette.size()) +
                                  " entries; at most 256 fit the VGA DAC");
    }
    std::vector<uint8_t> block(kPictureBlockBytes, 0);
    for (size_t entry = 0; entry < picture.palette.size(); ++entry) {
        for (size_t component = 0; component < 3; ++component) {
            block[entry * 3 + component] =
                static_cast<uint8_t>(picture.palette[entry][component] >> kDacShiftBits);
        }
    }
    std::copy(picture.pixels.begin(), picture.pixels.end(), block.begin() + kDacBytes);
    return block;
}

std::optional<size_t> findTextTerminator(std::span<const uint8_t> bytes) {
    for (size_t offset = 0; offset + 1 < bytes.size(); ++offset) {
        if (bytes[offset] == kTextTerminatorFirst && bytes[offset + 1] == kTextTerminatorSecond) {
            return offset;
        }
    }
    return std::nullopt;
}

std::vector<uint8_t> buildTextBlock(const content::TextScreen& screen, const std::string& source) {
    for (int row = kFirstCursorRow; row <= content::kScreenRows; ++row) {
        for (int column = 1; column <= content::kScreenColumns; ++column) {
            const uint8_t character = screen.character(row - 1, column - 1);
            const uint8_t attribute = screen.attribute(row - 1, column - 1);
            if (character == content::kBlankCharacter && attribute == content::kDefaultAttribute) {
                continue;
            }
            throw content::InputError(
                source + ": row " + std::to_string(row) + ", column " + std::to_string(column) +
                ": " + content::describeCharacter(character) + " on attribute " +
                content::hexByte(attribute) +
                "; rows 23 to 25 must stay blank (spaces on 07h): picshow writes its cursor "
                "line there");
        }
    }
    if (const auto offset = findTextTerminator(screen.bytes)) {
        throw content::InputError(source + ": " + describeTerminatorAt(screen.bytes, *offset));
    }
    std::vector<uint8_t> block(screen.bytes.begin(), screen.bytes.end());
    block.push_back(kTextTerminatorFirst);
    block.push_back(kTextTerminatorSecond);
    return block;
}

}  // namespace picshow_tool
