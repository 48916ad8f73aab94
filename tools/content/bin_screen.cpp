#include <algorithm>
#include <string>

#include "content/input_error.h"
#include "content/text_screen.h"

namespace content {

TextScreen parseBinScreen(std::span<const uint8_t> data) {
    // A file of exactly one screen is taken as it is, whatever its last bytes look like.
    const std::span<const uint8_t> screenData =
        data.size() == kScreenBytes ? data : withoutSauce(data);
    if (screenData.size() != kScreenBytes) {
        throw InputError("screen data is " + std::to_string(screenData.size()) +
                         " bytes; a .bin screen must be exactly 4000 bytes (80x25 cells of "
                         "character and attribute), optionally followed by a SAUCE record");
    }
    TextScreen screen;
    std::copy(screenData.begin(), screenData.end(), screen.bytes.begin());
    return screen;
}

}  // namespace content
