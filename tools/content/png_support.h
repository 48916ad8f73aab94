#pragma once
// libpng reports errors through a callback that must not return. These helpers keep its
// message and jump back to the setjmp point of the function that is driving libpng.

#include <png.h>

#include <cstdio>

namespace content::png_support {

struct Message {
    char text[256] = {};
};

inline void onError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<Message*>(png_get_error_ptr(png));
    std::snprintf(sink->text, sizeof sink->text, "%s", message);
    png_longjmp(png, 1);
}

// Warnings (unknown chunks, odd gamma values) do not change the pixels we use.
inline void onWarning(png_structp, png_const_charp) {}

}  // namespace content::png_support
