#pragma once
// Code page 437, the PC's character set, as Unicode: what each byte of text memory shows.

#include <array>
#include <string>

namespace pc {

extern const std::array<char32_t, 256> kCp437ToUnicode;

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t c);

}  // namespace pc
