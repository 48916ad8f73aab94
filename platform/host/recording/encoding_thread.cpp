#include "host/recording/encoding_thread.h"

#include <stdexcept>

namespace pc::recording {

EncodingThread::EncodingThread(std::unique_ptr<FrameEncoder> encoder, size_t queueFrames)
    : encoder_(std::move(encoder)), slots_(queueFrames > 0 ? queueFrames : 1) {
    thread_ = std::thread([this] { run(); });
}

EncodingThread::~EncodingThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    if (thread_.joinable()) thread_.join();
    encoder_.reset();
}

void EncodingThread::push(const Frame& frame, Nanos endNs) {
    size_t index = 0;
    {
        std::unique_lock lock(mutex_);
        space_.wait(lock, [&] { return done_ || pushed_ - encoded_ < slots_.size(); });
        rethrowFailure();
        if (done_) throw std::logic_error("recording frame after the recording ended");
        index = pushed_ % slots_.size();
    }
    // The encoding thread leaves this place alone until pushed_ counts it.
    Slot& slot = slots_[index];
    slot.frame.width = frame.width;
    slot.frame.height = frame.height;
    slot.frame.pixels.assign(frame.pixels.begin(), frame.pixels.end());
    slot.frame.palette = frame.palette;
    slot.frame.number = frame.number;
    slot.frame.timeNs = frame.timeNs;
    slot.frame.displayAspectW = frame.displayAspectW;
    slot.frame.displayAspectH = frame.displayAspectH;
    slot.endNs = endNs;
    {
        std::lock_guard lock(mutex_);
        ++pushed_;
    }
    work_.notify_one();
}

void EncodingThread::finish(Nanos endNs) {
    {
        std::lock_guard lock(mutex_);
        if (!done_) {
            completing_ = true;
            completeAtNs_ = endNs;
        }
    }
    work_.notify_one();
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    rethrowFailure();
}

void EncodingThread::rethrowFailure() {
    if (failure_) std::rethrow_exception(failure_);
}

void EncodingThread::run() {
    std::unique_lock lock(mutex_);
    try {
        for (;;) {
            work_.wait(lock, [&] { return stopping_ || completing_ || pushed_ > encoded_; });
            if (stopping_) break;
            if (pushed_ > encoded_) {
                Slot& slot = slots_[encoded_ % slots_.size()];
                lock.unlock();
                encoder_->encode(slot.frame, slot.endNs);
                lock.lock();
                ++encoded_;
                space_.notify_all();
                continue;
            }
            lock.unlock();
            encoder_->complete(completeAtNs_);
            lock.lock();
            break;
        }
    } catch (...) {
        if (!lock.owns_lock()) lock.lock();
        failure_ = std::current_exception();
    }
    done_ = true;
    space_.notify_all();
}

}  // namespace pc::recording
