// The content tools' text-screen readers on any bytes, read both as ANSI art and as a .bin
// dump (each with its SAUCE record stripped): each refuses with an InputError or gives a
// screen, and a screen whose characters ANSI.SYS would only print comes back unchanged from
// the ANSI art the tools write for it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "content/input_error.h"
#include "content/text_screen.h"
#include "fuzz_support.h"

namespace {

// The bytes ANSI.SYS acts on instead of printing them, as the reader does.
constexpr std::array<uint8_t, 7> kActingBytes = {0x07, 0x08, 0x09, 0x0A, 0x0D, 0x1A, 0x1B};
constexpr int kCursorRow = 1;

std::optional<content::TextScreen> readOrRefuse(
    content::TextScreen (*parse)(std::span<const uint8_t>), std::span<const uint8_t> data) {
    try {
        return parse(data);
    } catch (const content::InputError&) {
        return std::nullopt;
    }
}

bool onlyPrintedCharacters(const content::TextScreen& screen) {
    for (size_t i = 0; i < content::kScreenBytes; i += content::kCellBytes) {
        if (std::ranges::find(kActingBytes, screen.bytes[i]) != kActingBytes.end()) return false;
    }
    return true;
}

void requireAnsiRoundTrip(const content::TextScreen& screen) {
    if (!onlyPrintedCharacters(screen)) return;
    const std::string ansi = content::formatAnsiScreen(screen, kCursorRow);
    try {
        const content::TextScreen again = content::parseAnsiScreen(
            std::span(reinterpret_cast<const uint8_t*>(ansi.data()), ansi.size()));
        fuzz::require(again.bytes == screen.bytes, "the written ANSI art draws another screen");
    } catch (const content::InputError& e) {
        fuzz::fault(e.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes = fuzz::bytesOf(data, size);
    if (const auto screen = readOrRefuse(content::parseAnsiScreen, bytes)) {
        requireAnsiRoundTrip(*screen);
    }
    if (const auto screen = readOrRefuse(content::parseBinScreen, bytes)) {
        requireAnsiRoundTrip(*screen);
    }
    return 0;
}
