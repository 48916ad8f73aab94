#pragma once
// Lossless recordings of what the display adapter shows. A Recorder is a FrameSink: give it
// every frame (it asks for all of them) and call finish() at the end of the run.
//
//   .gif   every distinct frame exactly, with its own colours, timed to the centisecond
//   .mp4   H.264 lossless (4:4:4), through an installed ffmpeg
//   .mkv   FFV1, exact RGB, through an installed ffmpeg
//   .webm  VP9 lossless (4:4:4), through an installed ffmpeg
//
// Frames of different native sizes (720x400 text, 320x200 graphics) may follow each other;
// each is stretched by pixel replication to fill one fixed picture (see the README beside
// this file).

#include <memory>
#include <string>

#include "host/files/atomic_file.h"
#include "host/frontend.h"

namespace pc {

class Recorder : public FrameSink {
  public:
    // Picks the format from the file name's extension. Checks up front what can be checked:
    // a supported extension, a writable directory, ffmpeg on PATH for the video formats.
    // Throws std::runtime_error with a one-line message otherwise.
    static std::unique_ptr<Recorder> create(const std::string& path);
    // Without finish(), the partial file is removed.
    ~Recorder() override = default;

    bool wantsFrame(int64_t frameTimeNs, int64_t nextFrameTimeNs) override;
    void present(const Frame& frame) override;
    // Completes the file and gives it its final name. Throws std::runtime_error on failure,
    // after removing the partial file.
    void finish();

    const std::string& path() const { return file_.path(); }
    bool finished() const { return finished_; }
    uint64_t framesSeen() const { return framesSeen_; }

  protected:
    explicit Recorder(const std::string& path) : file_(path) {}
    // Called with each frame and the virtual time at which the frame after it is expected.
    virtual void record(const Frame& frame, int64_t endNs) = 0;
    // Writes out everything still held back; the last frame lasts until `endNs`.
    virtual void complete(int64_t endNs) = 0;

    AtomicFile file_;

  private:
    int64_t expectedNextNs_ = -1;  // from wantsFrame, for the frame about to be presented
    int64_t lastEndNs_ = 0;
    bool finished_ = false;
    uint64_t framesSeen_ = 0;
};

}  // namespace pc
