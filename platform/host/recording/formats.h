#pragma once
// The concrete recorders behind Recorder::create, and the picture scaling they share.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/frame.h"
#include "host/recording/recorder.h"

namespace pc::recording {

// Every recording shows the adapter's full picture at one fixed size.
// The largest native sizes of all the cards' modes (720 dots of 9-dot text, 480 lines of the
// 640x480 modes): every pixel of every mode keeps at least one pixel of its own.
constexpr int kGifWidth = 720;
constexpr int kGifHeight = 480;
constexpr int kVideoWidth = 1440;  // 4:3 with square pixels
constexpr int kVideoHeight = 1080;
// One retrace of the VGA's 25.175 MHz modes, used until the machine tells the real period.
constexpr int64_t kDefaultFramePeriodNs = 14'268'123;

// Stretches the frame's palette indexes over width x height by pixel replication.
void scaleIndexes(const Frame& frame, int width, int height, std::vector<uint8_t>& out);

std::unique_ptr<Recorder> makeGifRecorder(const std::string& path);
// `extension` is one of ".mp4", ".mkv", ".webm".
std::unique_ptr<Recorder> makeVideoRecorder(const std::string& path, const std::string& extension);
// Where an executable is found on PATH, or "" if nowhere.
std::string findOnPath(const std::string& name);

}  // namespace pc::recording
