#pragma once
// Recordings of what the display adapter shows. A Recorder is a FrameSink: give it every frame
// (it asks for all of them) and call finish() at the end of the run.
//
//   .gif   every picture exactly, at most 50 a second, timed to the centisecond (giflib)
//   .mp4   H.264 in 4:2:0 with the index at the front, for browsers and phones (ffmpeg)
//   .mkv   lossless H.264 in RGB at the native size, shown 4:3 (ffmpeg)
//   .webm  lossless VP9 in 4:4:4, 4:3 with square pixels (ffmpeg)
//
// Encoding runs on a thread of its own: present() only copies the frame into a bounded queue,
// and waits only while that queue is full. See the README beside this file.

#include <cstdint>
#include <memory>
#include <string>

#include "host/frontend.h"

namespace pc {

namespace recording {
class EncodingThread;
}

struct RecordingOptions {
    // Each mode at its native size with square pixels, instead of every mode filling one 4:3
    // picture as on the monitor.
    bool squarePixels = false;
};

class Recorder final : public FrameSink {
  public:
    // Picks the format from the file name's extension. Checks up front what can be checked:
    // a supported extension, a writable directory, ffmpeg on PATH for the video formats.
    // Throws std::runtime_error with a one-line message otherwise.
    static std::unique_ptr<Recorder> create(const std::string& path,
                                            const RecordingOptions& options = {});
    // Without finish(), stops encoding and removes everything written: no file stays behind.
    ~Recorder() override;

    bool wantsFrame(int64_t frameTimeNs, int64_t nextFrameTimeNs) override;
    // Copies the frame for the encoding thread. Throws std::runtime_error when encoding has
    // failed; the recording is then over and its file removed.
    void present(const Frame& frame) override;
    // Encodes every frame still queued, completes the file and gives it its final name.
    // Throws std::runtime_error on failure, after removing the partial file.
    void finish();

    const std::string& path() const { return path_; }
    bool finished() const { return finished_; }
    uint64_t framesSeen() const { return framesSeen_; }

  private:
    Recorder(std::string path, std::unique_ptr<recording::EncodingThread> thread);

    std::string path_;
    std::unique_ptr<recording::EncodingThread> thread_;
    int64_t expectedNextNs_ = -1;  // from wantsFrame, for the frame about to be presented
    int64_t lastEndNs_ = 0;
    bool finished_ = false;
    uint64_t framesSeen_ = 0;
};

}  // namespace pc
