#pragma once
// The file formats behind Recorder::create.

#include <memory>
#include <string>

#include "core/types.h"
#include "host/recording/encoding_thread.h"

namespace pc::recording {

// One retrace of the VGA's 25.175 MHz modes, used until the machine tells the real period.
constexpr Nanos kDefaultFramePeriodNs = 14'268'123;

enum class VideoFormat { Mp4, Mkv, WebM };

// Checks what can be checked up front (a writable place for `path`) and throws
// std::runtime_error with a one-line message otherwise.
std::unique_ptr<FrameEncoder> makeGifEncoder(const std::string& path, bool squarePixels);
// Also needs ffmpeg on PATH.
std::unique_ptr<FrameEncoder> makeVideoEncoder(const std::string& path, VideoFormat format,
                                               bool squarePixels);
// Where an executable is found on PATH, or "" if nowhere.
std::string findOnPath(const std::string& name);

}  // namespace pc::recording
