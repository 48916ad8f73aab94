// The web build's stand-ins for the PNG, GIF and ffmpeg writers, which need libpng, giflib and
// a process to run. The page never asks for them (its screenshot button saves the canvas
// itself); a command line that does gets the usual one-line refusal instead of a file.

#include <stdexcept>
#include <string>

#include "host/files/visible_text.h"
#include "host/image_io.h"
#include "host/recording/formats.h"

namespace pc {

void writeFramePng(const Frame&, const std::string& path) {
    throw std::runtime_error("cannot write " + visibleText(path) +
                             ": the web build writes no PNG files");
}

namespace recording {

std::unique_ptr<FrameEncoder> makeGifEncoder(const std::string& path, bool) {
    throw std::runtime_error("cannot record to " + visibleText(path) +
                             ": the web build makes no recordings");
}

std::unique_ptr<FrameEncoder> makeVideoEncoder(const std::string& path, VideoFormat, bool) {
    return makeGifEncoder(path, false);
}

std::string findOnPath(const std::string&) {
    return "";
}

}  // namespace recording

}  // namespace pc
