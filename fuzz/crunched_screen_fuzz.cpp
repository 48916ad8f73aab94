// starshow's crunched-screen decoder on any bytes: every write lands inside the 4000-byte
// screen, a length past the data reads no further than the data, and whatever screen comes
// out, the cruncher of starshow-blocks packs it into bytes that decode to it again.

#include <algorithm>
#include <cstdint>

#include "content/input_error.h"
#include "content/text_screen.h"
#include "fuzz_support.h"
#include "starshow/crunched_screen.h"
#include "starshow/screen_cruncher.h"

namespace {

constexpr uint16_t kLongestLength = 0xFFFF;

// The screen starshow shows: text mode 3 freshly set (spaces on 07h), then the decoded cells.
content::TextScreen decodeWithinScreen(std::span<const uint8_t> source, uint16_t length) {
    content::TextScreen screen;
    starshow::decodeCrunchedScreen(source, length, [&screen](uint32_t offset, uint8_t value) {
        fuzz::require(offset < starshow::kTextScreenBytes, "a write past the text screen");
        screen.bytes[offset] = value;
    });
    return screen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> source = fuzz::bytesOf(data, size);
    const auto length = static_cast<uint16_t>(std::min<size_t>(size, kLongestLength));
    const content::TextScreen screen = decodeWithinScreen(source, length);
    fuzz::require(
        decodeWithinScreen(source, kLongestLength).bytes == screen.bytes || size > kLongestLength,
        "a length past the data changed the screen");
    try {
        starshow_tool::crunchScreenChecked(screen, "decoded screen");
    } catch (const content::InputError& e) {
        fuzz::fault(e.what());
    }
    return 0;
}
