#include <algorithm>
#include <string_view>

#include "content/text_screen.h"

namespace content {
namespace {

// A SAUCE record is 128 bytes at the very end of a file; its comment block, if any, is
// "COMNT" and 64 bytes per comment line just before it, and a 1Ah end-of-file mark usually
// comes first of all.
constexpr size_t kSauceRecordBytes = 128;
constexpr std::string_view kSauceId = "SAUCE00";
constexpr size_t kCommentCountOffset = 104;
constexpr std::string_view kCommentId = "COMNT";
constexpr size_t kCommentLineBytes = 64;
constexpr uint8_t kEndOfFile = 0x1a;

bool startsWith(std::span<const uint8_t> data, size_t offset, std::string_view id) {
    return offset + id.size() <= data.size() &&
           std::equal(id.begin(), id.end(), data.begin() + static_cast<ptrdiff_t>(offset),
                      [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

}  // namespace

std::span<const uint8_t> withoutSauce(std::span<const uint8_t> data) {
    if (data.size() < kSauceRecordBytes) return data;
    size_t end = data.size() - kSauceRecordBytes;
    if (!startsWith(data, end, kSauceId)) return data;
    const size_t commentBytes =
        kCommentId.size() + kCommentLineBytes * data[end + kCommentCountOffset];
    if (data[end + kCommentCountOffset] > 0 && commentBytes <= end &&
        startsWith(data, end - commentBytes, kCommentId)) {
        end -= commentBytes;
    }
    if (end > 0 && data[end - 1] == kEndOfFile) --end;
    return data.first(end);
}

}  // namespace content
