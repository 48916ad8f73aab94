#include "video/video_card.h"

#include "core/machine.h"

namespace pc {

void VideoCard::touched() {
    if (consoleAccess_ == 0) machine_.displayTouched();
}

void VideoCard::setTiming(const CrtcTiming& timing) {
    if (frameGeneration_ != 0 && timing == beam_.timing()) return;
    beam_ = Beam(timing, machine_.now());
    frameInEpoch_ = 0;
    ++frameGeneration_;
    scheduleFrame();
}

void VideoCard::scheduleFrame() {
    const uint64_t generation = frameGeneration_;
    machine_.events().schedule(beam_.retraceStart(frameInEpoch_),
                               [this, generation] { onRetraceStart(generation); });
    machine_.events().schedule(beam_.retraceEnd(frameInEpoch_),
                               [this, generation] { onRetraceEnd(generation); });
}

void VideoCard::onRetraceStart(uint64_t generation) {
    if (generation != frameGeneration_) return;
    retraceStarted();
}

void VideoCard::onRetraceEnd(uint64_t generation) {
    if (generation != frameGeneration_) return;
    ++frames_;
    ++frameInEpoch_;
    scheduleFrame();
    machine_.frameCompleted(beam_.retraceEnd(frameInEpoch_));
}

}  // namespace pc
