#include "host/recording/recorder.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "host/files/visible_text.h"
#include "host/recording/encoding_thread.h"
#include "host/recording/formats.h"

namespace pc {

std::unique_ptr<Recorder> Recorder::create(const std::string& path,
                                           const RecordingOptions& options) {
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    std::string ext;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        ext = path.substr(dot);
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    std::unique_ptr<recording::FrameEncoder> encoder;
    if (ext == ".gif") {
        encoder = recording::makeGifEncoder(path, options.squarePixels);
    } else if (ext == ".mp4") {
        encoder =
            recording::makeVideoEncoder(path, recording::VideoFormat::Mp4, options.squarePixels);
    } else if (ext == ".mkv") {
        encoder =
            recording::makeVideoEncoder(path, recording::VideoFormat::Mkv, options.squarePixels);
    } else if (ext == ".webm") {
        encoder =
            recording::makeVideoEncoder(path, recording::VideoFormat::WebM, options.squarePixels);
    } else {
        throw std::runtime_error("cannot record to " + visibleText(path) +
                                 ": unknown recording format '" + visibleText(ext) +
                                 "' (supported: .gif, .mp4, .mkv, .webm)");
    }
    auto thread = std::make_unique<recording::EncodingThread>(std::move(encoder));
    return std::unique_ptr<Recorder>(new Recorder(path, std::move(thread)));
}

Recorder::Recorder(std::string path, std::unique_ptr<recording::EncodingThread> thread)
    : path_(std::move(path)), thread_(std::move(thread)) {}

Recorder::~Recorder() = default;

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
        thread_->push(frame, end);
    } catch (...) {
        finished_ = true;
        thread_.reset();  // removes the partial file
        throw;
    }
}

void Recorder::finish() {
    if (finished_) return;
    finished_ = true;
    if (framesSeen_ == 0) {
        thread_.reset();
        throw std::runtime_error("cannot write " + visibleText(path_) +
                                 ": nothing was recorded (the program showed no frames)");
    }
    try {
        thread_->finish(lastEndNs_);
    } catch (...) {
        thread_.reset();
        throw;
    }
}

}  // namespace pc
