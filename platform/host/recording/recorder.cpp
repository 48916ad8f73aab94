#include "host/recording/recorder.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "host/files/visible_text.h"
#include "host/recording/formats.h"
#include "host/recording/timing.h"

namespace pc {

namespace recording {

void scaleIndexes(const Frame& frame, int width, int height, std::vector<uint8_t>& out) {
    out.resize(static_cast<size_t>(width) * height);
    std::vector<int> column(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) column[x] = nearestSource(x, frame.width, width);
    int previousRow = -1;
    for (int y = 0; y < height; ++y) {
        uint8_t* dst = out.data() + static_cast<size_t>(y) * width;
        int row = nearestSource(y, frame.height, height);
        if (row == previousRow) {
            std::copy_n(dst - width, width, dst);
            continue;
        }
        const uint8_t* src = frame.pixels.data() + static_cast<size_t>(row) * frame.width;
        for (int x = 0; x < width; ++x) dst[x] = src[column[x]];
        previousRow = row;
    }
}

}  // namespace recording

std::unique_ptr<Recorder> Recorder::create(const std::string& path) {
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    std::string ext;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        ext = path.substr(dot);
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    if (ext == ".gif") return recording::makeGifRecorder(path);
    if (ext == ".mp4" || ext == ".mkv" || ext == ".webm") {
        return recording::makeVideoRecorder(path, ext);
    }
    throw std::runtime_error("cannot record to " + visibleText(path) +
                             ": unknown recording format '" + visibleText(ext) +
                             "' (supported: .gif, .mp4, .mkv, .webm)");
}

bool Recorder::wantsFrame(int64_t frameTimeNs, int64_t nextFrameTimeNs) {
    expectedNextNs_ = nextFrameTimeNs > frameTimeNs ? nextFrameTimeNs : -1;
    return !finished_;
}

void Recorder::present(const Frame& frame) {
    if (finished_) return;
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<size_t>(frame.width) * frame.height) {
        return;
    }
    int64_t end = expectedNextNs_ > frame.timeNs ? expectedNextNs_
                                                 : frame.timeNs + recording::kDefaultFramePeriodNs;
    expectedNextNs_ = -1;
    ++framesSeen_;
    lastEndNs_ = end;
    try {
        record(frame, end);
    } catch (...) {
        finished_ = true;
        file_.discard();
        throw;
    }
}

void Recorder::finish() {
    if (finished_) return;
    finished_ = true;
    if (framesSeen_ == 0) {
        file_.discard();
        file_.fail("nothing was recorded (the program showed no frames)");
    }
    try {
        complete(lastEndNs_);
    } catch (...) {
        file_.discard();
        throw;
    }
}

}  // namespace pc
