#pragma once
// What the recording tests share: a temporary directory, frames that change the way a show's
// do (a band that moves, a palette that changes, a mode switch), running frames through a
// recorder, and reading the results back with giflib and ffmpeg's own tools.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/frame.h"
#include "host/recording/recorder.h"

namespace pc::recording_test {

namespace fs = std::filesystem;

// A VGA retrace at 70.086 Hz.
constexpr int64_t kVgaPeriodNs = 14'268'123;

// A fresh empty directory, removed with everything in it at the end of the test.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "artpack-rec-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename());
        return names;
    }

  private:
    fs::path path_;
};

// A picture whose pixels and palette both depend on `seed`.
Frame patternFrame(int width, int height, int seed, int64_t timeNs);

// A 320x200 picture that stays the same except for a band of rows 100-119 showing a bar at
// a place set by `step`, as a scroller's band moves.
Frame bandFrame(int step, int64_t timeNs);

// What a run shows: frames in time order and the time the recording ends.
struct Timeline {
    std::vector<Frame> frames;
    int64_t endNs = 0;
};

// `count` frames of a moving band every `periodNs` from `startNs`.
void addBand(Timeline& line, int count, int64_t periodNs, int64_t startNs, int firstStep = 0);

// Gives every frame of `line` to a new recorder for `path` and finishes the file.
void record(const Timeline& line, const std::string& path, const RecordingOptions& options = {});

// The frame on screen at `timeNs`: the latest one shown at or before it.
const Frame& onScreenAt(const Timeline& line, int64_t timeNs);

// The frame stretched over `width` x `height` by pixel replication, as RGB.
std::vector<Rgb> stretched(const Frame& frame, int width, int height);

// ---- GIF -------------------------------------------------------------------------------------

struct GifImage {
    int left = 0, top = 0, width = 0, height = 0;
    int delayCs = 0;
    bool transparent = false;
    std::vector<Rgb> screen;  // the logical screen once this image is drawn
    std::vector<bool> drawn;  // which pixels of the screen some image has covered so far
};

struct GifFile {
    int width = 0;
    int height = 0;
    std::vector<GifImage> images;
};

// Decodes the file with giflib, drawing each image over the ones before.
GifFile readGif(const std::string& path);

// ---- ffmpeg ----------------------------------------------------------------------------------

bool haveFfmpeg();

// ffprobe's view of the file's first video stream and its container, as key=value pairs
// (codec_name, profile, pix_fmt, width, height, sample_aspect_ratio, display_aspect_ratio,
// duration, ...).
std::map<std::string, std::string> probe(const std::string& path);

// Every frame of the video decoded to RGB at the stream's own size.
std::vector<std::vector<Rgb>> decodeVideo(const std::string& path, int width, int height);

}  // namespace pc::recording_test
