#pragma once
// Runs a recording's encoder on a thread of its own. The frame loop only copies each frame into
// a bounded queue; compressing it, or handing it to ffmpeg, happens on the encoding thread.
// Nothing is dropped: when the queue is full, push() waits for a free place.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/types.h"
#include "host/frame.h"

namespace pc::recording {

// One file format. Called on the encoding thread only, one call at a time.
class FrameEncoder {
  public:
    // Without complete(), removes whatever was written: no partial file stays behind.
    virtual ~FrameEncoder() = default;
    // `frame` is shown until `endNs`, when the frame after it is expected. The encoder may take
    // the frame's buffers (swap them with its own); the caller reuses whatever it leaves.
    virtual void encode(Frame& frame, Nanos endNs) = 0;
    // The last frame lasts until `endNs`; writes out everything held back and gives the file
    // its name. Throws std::runtime_error on failure, after removing what it wrote.
    virtual void complete(Nanos endNs) = 0;
};

class EncodingThread {
  public:
    // Frames waiting for the encoder at most; each place holds one frame.
    static constexpr size_t kQueueFrames = 16;

    explicit EncodingThread(std::unique_ptr<FrameEncoder> encoder,
                            size_t queueFrames = kQueueFrames);
    // Stops the thread at once (queued frames are dropped) and destroys the encoder, which
    // removes its partial output.
    ~EncodingThread();
    EncodingThread(const EncodingThread&) = delete;
    EncodingThread& operator=(const EncodingThread&) = delete;

    // Copies the frame into the queue, waiting while the queue is full. Throws the encoder's
    // failure once it has failed.
    void push(const Frame& frame, Nanos endNs);
    // Waits until every queued frame is encoded, then completes the file (on the encoding
    // thread) and ends the thread. Throws the encoder's failure.
    void finish(Nanos endNs);

  private:
    struct Slot {
        Frame frame;
        Nanos endNs = 0;
    };

    void run();
    void rethrowFailure();

    std::unique_ptr<FrameEncoder> encoder_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable work_;   // the encoding thread waits here for frames or an end
    std::condition_variable space_;  // push() and finish() wait here for progress
    uint64_t pushed_ = 0;            // frames queued so far
    uint64_t encoded_ = 0;           // frames the encoder is done with
    bool completing_ = false;
    Nanos completeAtNs_ = 0;
    bool stopping_ = false;
    bool done_ = false;  // the thread has ended: completed, failed or stopped
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace pc::recording
