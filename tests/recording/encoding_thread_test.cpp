// The encoding thread between the frame loop and a file format: every frame reaches the
// encoder, whole and in order, however small the queue and however slow the encoder; a failure
// reaches the frame loop; an unfinished recording is never completed.

#include "host/recording/encoding_thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pc::recording {
namespace {

struct Log {
    std::mutex mutex;
    std::vector<uint64_t> numbers;  // of the frames encoded, in order
    size_t damaged = 0;             // frames whose pixels did not match their number
    bool completed = false;
    Nanos completedAt = 0;
    bool destroyed = false;
};

// Takes each frame's buffers as the real encoders do, checks the pixels, and is slow.
class LoggingEncoder final : public FrameEncoder {
  public:
    LoggingEncoder(Log& log, uint64_t failAt) : log_(log), failAt_(failAt) {}
    ~LoggingEncoder() override {
        std::lock_guard lock(log_.mutex);
        log_.destroyed = true;
    }
    void encode(Frame& frame, Nanos) override {
        if (frame.number == failAt_) throw std::runtime_error("cannot write x.gif: disk full");
        std::swap(kept_, frame);
        std::this_thread::yield();
        std::lock_guard lock(log_.mutex);
        log_.numbers.push_back(kept_.number);
        for (uint8_t p : kept_.pixels) log_.damaged += p != static_cast<uint8_t>(kept_.number);
    }
    void complete(Nanos endNs) override {
        std::lock_guard lock(log_.mutex);
        log_.completed = true;
        log_.completedAt = endNs;
    }

  private:
    Log& log_;
    uint64_t failAt_;
    Frame kept_;
};

Frame numbered(uint64_t n) {
    Frame f;
    f.width = 16 + static_cast<int>(n % 5);
    f.height = 10;
    f.pixels.assign(static_cast<size_t>(f.width) * f.height, static_cast<uint8_t>(n));
    f.number = n;
    f.timeNs = static_cast<Nanos>(n) * 1000;
    return f;
}

constexpr uint64_t kNever = ~uint64_t{0};

TEST(EncodingThread, EveryFrameArrivesWholeAndInOrder) {
    for (size_t queue : {size_t{1}, size_t{3}, EncodingThread::kQueueFrames}) {
        SCOPED_TRACE(queue);
        Log log;
        {
            EncodingThread thread(std::make_unique<LoggingEncoder>(log, kNever), queue);
            for (uint64_t n = 0; n < 400; ++n) thread.push(numbered(n), 0);
            thread.finish(123);
        }
        std::vector<uint64_t> expected(400);
        for (uint64_t n = 0; n < 400; ++n) expected[n] = n;
        EXPECT_EQ(log.numbers, expected);
        EXPECT_EQ(log.damaged, 0u);
        EXPECT_TRUE(log.completed);
        EXPECT_EQ(log.completedAt, 123);
        EXPECT_TRUE(log.destroyed);
    }
}

TEST(EncodingThread, AFailureReachesTheFrameLoopAndTheEnd) {
    Log log;
    EncodingThread thread(std::make_unique<LoggingEncoder>(log, 5), 2);
    bool thrown = false;
    for (uint64_t n = 0; n < 100 && !thrown; ++n) {
        try {
            thread.push(numbered(n), 0);
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "cannot write x.gif: disk full");
            thrown = true;
        }
    }
    EXPECT_TRUE(thrown);
    EXPECT_THROW(thread.finish(0), std::runtime_error);
    EXPECT_FALSE(log.completed);
}

TEST(EncodingThread, StoppedWithoutFinishNeverCompletes) {
    Log log;
    {
        EncodingThread thread(std::make_unique<LoggingEncoder>(log, kNever), 4);
        for (uint64_t n = 0; n < 50; ++n) thread.push(numbered(n), 0);
    }
    EXPECT_FALSE(log.completed);
    EXPECT_TRUE(log.destroyed);
    // Whatever was encoded before the stop came in order.
    for (size_t i = 0; i < log.numbers.size(); ++i) EXPECT_EQ(log.numbers[i], i);
}

}  // namespace
}  // namespace pc::recording
