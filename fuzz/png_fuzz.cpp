// The content tools' PNG reader on any file: it refuses with an InputError (before allocating
// for a picture larger than the limit) or gives an indexed picture within the limit whose every
// pixel names a palette entry.

#include <cstdint>

#include "content/indexed_image.h"
#include "content/input_error.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::MemoryFile file(data, size);
    content::IndexedImage image;
    try {
        image = content::readIndexedPng(file.path());
    } catch (const content::InputError&) {
        return 0;
    }
    const content::PictureLimit& limit = content::kLargestScreen;
    fuzz::require(image.width >= 1 && image.width <= limit.maxWidth && image.height >= 1 &&
                      image.height <= limit.maxHeight,
                  "a picture outside the limit");
    fuzz::require(image.pixels.size() == static_cast<size_t>(image.width) * image.height,
                  "pixels that do not fill the picture");
    fuzz::require(!image.palette.empty() && image.palette.size() <= 256,
                  "a palette outside 1 to 256 entries");
    for (const uint8_t index : image.pixels) {
        fuzz::require(index < image.palette.size(), "a pixel past the palette");
    }
    return 0;
}
