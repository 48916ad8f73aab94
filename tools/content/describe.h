#pragma once
// Wording shared by the tools' error messages.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace content {

// "63h"
inline std::string hexByte(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", value);
    return text;
}

// "character 63h ('c')", the quoted form only for printable ASCII.
inline std::string describeCharacter(uint8_t value) {
    std::string text = "character " + hexByte(value);
    if (value >= 0x20 && value < 0x7f) text += std::string(" ('") + static_cast<char>(value) + "')";
    return text;
}

// Text from a file, an option or a path, safe to quote in a message: control bytes (C0, DEL,
// the C1 range) and bytes outside a well-formed UTF-8 character become "\x1c",
// so that nothing in the quote reaches the terminal raw. Printable UTF-8 stays as it is.
std::string visible(std::string_view text);

}  // namespace content
