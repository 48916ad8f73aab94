#include "host/image_io.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/files/atomic_file.h"

namespace pc {

void writeFramePng(const Frame& frame, const std::string& path) {
    AtomicFile file(path);
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<size_t>(frame.width) * frame.height) {
        file.fail("the frame is empty or malformed");
    }

    std::vector<uint8_t> rgb(frame.pixels.size() * 3);
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        const Rgb& c = frame.palette[frame.pixels[i]];
        rgb[i * 3] = c.r;
        rgb[i * 3 + 1] = c.g;
        rgb[i * 3 + 2] = c.b;
    }

    FILE* out = ::fdopen(file.takeFd(), "wb");
    if (!out) file.fail(std::strerror(errno));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_RGB;
    int ok = png_image_write_to_stdio(&image, out, 0, rgb.data(), 0, nullptr);
    std::string message = ok ? std::string() : std::string(image.message);
    png_image_free(&image);
    // fclose flushes: a full disk shows up here.
    errno = 0;
    if (std::fclose(out) != 0 && ok) {
        ok = 0;
        message = std::strerror(errno);
    }
    if (!ok) file.fail(message);
    file.commit();
}

}  // namespace pc
