// GIF recordings. Web browsers show a delay below 2 cs as 10 cs, so no picture lasts less than
// 2 cs: a picture is held for at least the fewest whole frame periods that make 2 cs (two frames
// at 70 Hz), and then the GIF moves on to the newest frame, skipping the ones that came in
// between. A moving picture thus keeps even steps (every other frame at 70 Hz). Every picture
// starts at its time on the virtual clock rounded to the centisecond, so the delays add up to
// the recorded time without drift. GifPictures turns each picture into the image that draws it.

#include <algorithm>
#include <string>

#include "host/files/atomic_file.h"
#include "host/recording/formats.h"
#include "host/recording/gif_pictures.h"
#include "host/recording/gif_writer.h"
#include "host/recording/timing.h"

namespace pc::recording {

namespace {

class GifEncoder final : public FrameEncoder {
  public:
    GifEncoder(const std::string& path, bool squarePixels)
        : file_(path),
          // With square pixels the screen is as large as the largest frame: known at the end.
          writer_(file_, kAllModes4x3, !squarePixels),
          pictures_(writer_, squarePixels) {}

    void encode(Frame& frame, Nanos endNs) override {
        const Nanos periodNs = endNs > frame.timeNs ? endNs - frame.timeNs : kDefaultFramePeriodNs;
        if (!started_) {
            started_ = true;
            originNs_ = frame.timeNs;
            heldFromNs_ = frame.timeNs;
            heldHoldNs_ = gifHoldNs(periodNs);
            std::swap(held_, frame);
            return;
        }
        // A frame within a quarter period of the boundary counts as coming at it: retrace
        // times need not fall on the exact nanosecond.
        if (hasLatest_ && frame.timeNs > boundaryNs() + periodNs / 4) moveOn();
        std::swap(latest_, frame);
        latestNs_ = latest_.timeNs;
        latestHoldNs_ = gifHoldNs(periodNs);
        hasLatest_ = true;
    }

    void complete(Nanos endNs) override {
        if (!started_) file_.fail("nothing was recorded (the program showed no frames)");
        const int64_t endCs = gifCentisecond(originNs_, endNs);
        if (hasLatest_ && !samePicture(latest_, held_)) {
            // The last frame is always shown, if need be a little early or in place of the
            // picture before it, so that the GIF ends on the screen the run ended with.
            const int64_t at =
                std::min(gifCentisecond(originNs_, boundaryNs()), endCs - kGifMinDelayCs);
            if (at >= heldFromCs_ + kGifMinDelayCs) {
                pictures_.write(held_, at - heldFromCs_);
                heldFromCs_ = at;
            }
            std::swap(held_, latest_);
        }
        pictures_.write(held_, std::max(kGifMinDelayCs, endCs - heldFromCs_));
        writer_.close(pictures_.screen());
        file_.commit();
    }

  private:
    // When the latest frame may replace the held picture: once the held picture has been shown
    // for its hold, and not before the latest frame itself came.
    Nanos boundaryNs() const { return std::max(heldFromNs_ + heldHoldNs_, latestNs_); }

    // A later frame came, so the latest frame is what the screen showed at the boundary: when
    // it differs from the held picture, the held picture is written, lasting until then, and
    // the latest one held.
    void moveOn() {
        hasLatest_ = false;
        if (samePicture(latest_, held_)) return;
        const Nanos at = boundaryNs();
        const int64_t atCs = gifCentisecond(originNs_, at);
        pictures_.write(held_, atCs - heldFromCs_);
        std::swap(held_, latest_);
        heldFromNs_ = at;
        heldFromCs_ = atCs;
        heldHoldNs_ = latestHoldNs_;
    }

    AtomicFile file_;
    GifWriter writer_;
    GifPictures pictures_;
    bool started_ = false;
    Nanos originNs_ = 0;
    Frame held_;  // the picture shown from heldFromNs_, not yet written
    Nanos heldFromNs_ = 0;
    int64_t heldFromCs_ = 0;  // the same on the GIF's clock
    Nanos heldHoldNs_ = 0;
    Frame latest_;  // the newest frame, when it came after the held picture
    Nanos latestNs_ = 0;
    Nanos latestHoldNs_ = 0;
    bool hasLatest_ = false;
};

}  // namespace

std::unique_ptr<FrameEncoder> makeGifEncoder(const std::string& path, bool squarePixels) {
    return std::make_unique<GifEncoder>(path, squarePixels);
}

}  // namespace pc::recording
