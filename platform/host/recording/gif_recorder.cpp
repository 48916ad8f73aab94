// GIF recordings. Every frame is stretched to the 720x480 logical screen by pixel replication
// and compared with the picture the GIF shows so far: a frame identical to it only lengthens
// the previous frame's delay, and otherwise just the rectangle that changed is written, with
// a local colour table holding exactly the colours in that rectangle. Nothing is quantised
// or dithered, so the GIF reproduces every frame exactly.

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "host/recording/formats.h"
#include "host/recording/timing.h"

namespace pc::recording {

namespace {

constexpr int kMaxDelayCs = 0xFFFF;

uint32_t packRgb(const Rgb& c) {
    return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

class GifRecorder final : public Recorder {
  public:
    explicit GifRecorder(const std::string& path) : Recorder(path) {
        int error = 0;
        gif_ = EGifOpenFileHandle(file_.takeFd(), &error);
        if (!gif_) file_.fail(GifErrorString(error));
        try {
            EGifSetGifVersion(gif_, true);
            check(EGifPutScreenDesc(gif_, kGifWidth, kGifHeight, 8, 0, nullptr));
            // Loop forever, as animated GIFs are expected to.
            static const GifByteType kNetscape[] = "NETSCAPE2.0";
            static const GifByteType kLoop[] = {1, 0, 0};
            check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
            check(EGifPutExtensionBlock(gif_, 11, kNetscape));
            check(EGifPutExtensionBlock(gif_, 3, kLoop));
            check(EGifPutExtensionTrailer(gif_));
        } catch (...) {
            close();
            throw;
        }
        shown_.assign(static_cast<size_t>(kGifWidth) * kGifHeight, 0);
    }

    ~GifRecorder() override { close(); }

  protected:
    void record(const Frame& frame, int64_t /*endNs*/) override {
        if (!started_) originNs_ = frame.timeNs;
        scaleIndexes(frame, kGifWidth, kGifHeight, indexes_);
        std::array<uint32_t, 256> rgb;
        for (int i = 0; i < 256; ++i) rgb[i] = packRgb(frame.palette[i]);

        Rect changed = started_ ? findChange(rgb) : Rect{0, 0, kGifWidth, kGifHeight};
        if (changed.width == 0) return;  // same picture: the pending frame just lasts longer
        if (hasPending_) writePending(frame.timeNs);
        started_ = true;
        hold(changed, frame.palette, rgb);
    }

    void complete(int64_t endNs) override {
        if (hasPending_) writePending(endNs);
        int error = close();
        if (error != 0) file_.fail(GifErrorString(error));
        file_.commit();
    }

  private:
    // Writes the trailer and closes the file; returns giflib's error code, 0 when fine.
    int close() {
        if (!gif_) return 0;
        int error = 0;
        int rc = EGifCloseFile(gif_, &error);
        gif_ = nullptr;
        return rc == GIF_OK ? 0 : (error != 0 ? error : E_GIF_ERR_CLOSE_FAILED);
    }

    void check(int rc) {
        if (rc != GIF_OK) file_.fail(GifErrorString(gif_->Error));
    }

    // The bounding box of the pixels whose colour differs from what the GIF shows.
    Rect findChange(const std::array<uint32_t, 256>& rgb) const {
        int left = kGifWidth, right = -1, top = -1, bottom = -1;
        for (int y = 0; y < kGifHeight; ++y) {
            const uint8_t* row = indexes_.data() + static_cast<size_t>(y) * kGifWidth;
            const uint32_t* shown = shown_.data() + static_cast<size_t>(y) * kGifWidth;
            int first = 0;
            while (first < kGifWidth && rgb[row[first]] == shown[first]) ++first;
            if (first == kGifWidth) continue;
            int last = kGifWidth - 1;
            while (rgb[row[last]] == shown[last]) --last;
            if (top < 0) top = y;
            bottom = y;
            left = std::min(left, first);
            right = std::max(right, last);
        }
        if (top < 0) return {};
        return {left, top, right - left + 1, bottom - top + 1};
    }

    // Copies the changed rectangle out with its own compact colour table and updates the
    // picture shown; it is written once the next change tells how long it lasts.
    void hold(const Rect& r, const std::array<Rgb, 256>& palette,
              const std::array<uint32_t, 256>& rgb) {
        std::array<int, 256> local;
        local.fill(-1);
        colors_.clear();
        pending_.resize(static_cast<size_t>(r.width) * r.height);
        uint8_t* out = pending_.data();
        for (int y = r.y; y < r.y + r.height; ++y) {
            const uint8_t* row = indexes_.data() + static_cast<size_t>(y) * kGifWidth;
            uint32_t* shown = shown_.data() + static_cast<size_t>(y) * kGifWidth;
            for (int x = r.x; x < r.x + r.width; ++x) {
                uint8_t index = row[x];
                if (local[index] < 0) {
                    // Palette entries of equal colour share one table entry.
                    uint32_t c = rgb[index];
                    auto same = std::find_if(colors_.begin(), colors_.end(), [&](const auto& e) {
                        return packRgb({e.Red, e.Green, e.Blue}) == c;
                    });
                    local[index] = static_cast<int>(same - colors_.begin());
                    if (same == colors_.end()) {
                        colors_.push_back({palette[index].r, palette[index].g, palette[index].b});
                    }
                }
                *out++ = static_cast<uint8_t>(local[index]);
                shown[x] = rgb[index];
            }
        }
        pendingRect_ = r;
        hasPending_ = true;
    }

    void writePending(int64_t endNs) {
        int delay = gifDelayCs(originNs_, endNs, writtenCs_);
        const Rect& r = pendingRect_;
        int colorCount = 2;
        while (colorCount < static_cast<int>(colors_.size())) colorCount *= 2;
        colors_.resize(static_cast<size_t>(colorCount), GifColorType{0, 0, 0});
        writeImage(r, colors_, pending_.data(), std::min(delay, kMaxDelayCs));
        // A longer stillness than one delay can hold continues with one-pixel frames that
        // repeat what is already shown.
        for (int rest = delay - kMaxDelayCs; rest > 0; rest -= kMaxDelayCs) {
            uint32_t c = shown_[0];
            std::vector<GifColorType> one = {
                {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                 static_cast<GifByteType>(c)},
                {0, 0, 0}};
            uint8_t zero = 0;
            writeImage({0, 0, 1, 1}, one, &zero, std::min(rest, kMaxDelayCs));
        }
        writtenCs_ += delay;
        hasPending_ = false;
    }

    void writeImage(const Rect& r, std::vector<GifColorType>& colors, uint8_t* pixels,
                    int delayCs) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.UserInputFlag = false;
        gcb.DelayTime = delayCs;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        size_t extLength = EGifGCBToExtension(&gcb, ext);
        check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extLength), ext));
        ColorMapObject* map = GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
        if (!map) file_.fail("out of memory");
        int rc = EGifPutImageDesc(gif_, r.x, r.y, r.width, r.height, false, map);
        GifFreeMapObject(map);
        check(rc);
        for (int y = 0; y < r.height; ++y) {
            check(EGifPutLine(gif_, pixels + static_cast<size_t>(y) * r.width, r.width));
        }
    }

    GifFileType* gif_ = nullptr;
    bool started_ = false;
    int64_t originNs_ = 0;
    int64_t writtenCs_ = 0;
    std::vector<uint8_t> indexes_;  // the current frame on the logical screen
    std::vector<uint32_t> shown_;   // what the GIF shows once the pending image is drawn
    bool hasPending_ = false;
    Rect pendingRect_;
    std::vector<uint8_t> pending_;
    std::vector<GifColorType> colors_;
};

}  // namespace

std::unique_ptr<Recorder> makeGifRecorder(const std::string& path) {
    return std::make_unique<GifRecorder>(path);
}

}  // namespace pc::recording
