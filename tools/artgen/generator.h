#pragma once
// What every art generator shares: its main(), and the image it paints.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "content/indexed_image.h"

namespace artgen {

// The whole main() of a generator that writes the files named on its command line, one for
// each of outputs. Another number of arguments prints "usage: NAME OUTPUTS..." and returns 2;
// otherwise write is called with the file names and the result is 0, or 1 after printing the
// message of an exception it threw.
int runGenerator(int argc, char** argv, std::string_view name,
                 std::initializer_list<std::string_view> outputs,
                 const std::function<void(const std::vector<std::string>& paths)>& write);

// A width x height image with every pixel palette index 0 and no palette yet.
inline content::IndexedImage blankImage(int width, int height) {
    content::IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    return image;
}

// A width x height image whose pixels, row by row, are pixelAt(x, y); no palette yet.
template <typename PixelAt>
content::IndexedImage paintPixels(int width, int height, PixelAt pixelAt) {
    content::IndexedImage image = blankImage(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.at(x, y) = pixelAt(x, y);
    }
    return image;
}

}  // namespace artgen
