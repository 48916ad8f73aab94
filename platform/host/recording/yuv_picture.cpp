#include "host/recording/yuv_picture.h"

#include <cmath>
#include <cstring>

namespace pc::recording {

namespace {

uint8_t clampRound(double v, double lo, double hi) {
    return static_cast<uint8_t>(std::lround(std::min(hi, std::max(lo, v))));
}

}  // namespace

Yuv toYuv709(const Rgb& c) {
    constexpr double kR = 0.2126, kG = 0.7152, kB = 0.0722;
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double luma = kR * r + kG * g + kB * b;
    return {clampRound(16 + 219 * luma, 16, 235),
            clampRound(128 + 224 * (b - luma) / (2 * (1 - kB)), 16, 240),
            clampRound(128 + 224 * (r - luma) / (2 * (1 - kR)), 16, 240)};
}

const std::vector<uint8_t>& YuvPicture::paint(const Frame& frame, const Stretch& stretch,
                                              Size size) {
    const bool whole = !painted_ || !(size_ == size) || !(place_ == stretch.place) ||
                       previous_.width != frame.width || previous_.height != frame.height ||
                       previous_.palette != frame.palette;
    if (whole) {
        size_ = size;
        place_ = stretch.place;
        planes_.assign(static_cast<size_t>(size.width) * size.height * 3 / 2, 0);
        for (int i = 0; i < 256; ++i) colors_[i] = toYuv709(frame.palette[i]);
        colors_[kOutside] = Yuv{};
    }
    changed_.assign(static_cast<size_t>(frame.height), whole);
    if (!whole) {
        for (int r = 0; r < frame.height; ++r) {
            const size_t at = static_cast<size_t>(r) * frame.width;
            changed_[r] = std::memcmp(frame.pixels.data() + at, previous_.pixels.data() + at,
                                      static_cast<size_t>(frame.width)) != 0;
        }
    }
    const auto rowChanged = [&](int y) {
        const int inPlace = y - stretch.place.y;
        if (inPlace < 0 || inPlace >= stretch.place.height) return whole;
        return static_cast<bool>(changed_[stretch.row[inPlace]]);
    };
    upper_.resize(static_cast<size_t>(size.width));
    lower_.resize(static_cast<size_t>(size.width));
    for (int y = 0; y < size.height; y += 2) {
        if (rowChanged(y) || rowChanged(y + 1)) paintRows(frame, stretch, y);
    }
    previous_.width = frame.width;
    previous_.height = frame.height;
    previous_.pixels.assign(frame.pixels.begin(), frame.pixels.end());
    previous_.palette = frame.palette;
    painted_ = true;
    return planes_;
}

// The palette index shown at each column of picture row `lumaRow`, kOutside off the frame.
void YuvPicture::sourceRow(const Frame& frame, const Stretch& stretch, int lumaRow,
                           uint16_t* out) const {
    const Placement& p = stretch.place;
    const int inPlace = lumaRow - p.y;
    if (inPlace < 0 || inPlace >= p.height) {
        std::fill(out, out + size_.width, static_cast<uint16_t>(kOutside));
        return;
    }
    const uint8_t* src =
        frame.pixels.data() + static_cast<size_t>(stretch.row[inPlace]) * frame.width;
    std::fill(out, out + p.x, static_cast<uint16_t>(kOutside));
    for (int x = 0; x < p.width; ++x) out[p.x + x] = src[stretch.column[x]];
    std::fill(out + p.x + p.width, out + size_.width, static_cast<uint16_t>(kOutside));
}

// Luma rows `lumaRow` and the one below it, and the chroma row they share.
void YuvPicture::paintRows(const Frame& frame, const Stretch& stretch, int lumaRow) {
    const int w = size_.width;
    sourceRow(frame, stretch, lumaRow, upper_.data());
    sourceRow(frame, stretch, lumaRow + 1, lower_.data());
    uint8_t* luma = planes_.data() + static_cast<size_t>(lumaRow) * w;
    for (int x = 0; x < w; ++x) {
        luma[x] = colors_[upper_[x]].y;
        luma[x + w] = colors_[lower_[x]].y;
    }
    const size_t chromaPlane = static_cast<size_t>(w / 2) * (size_.height / 2);
    uint8_t* cb = planes_.data() + static_cast<size_t>(w) * size_.height +
                  static_cast<size_t>(lumaRow / 2) * (w / 2);
    uint8_t* cr = cb + chromaPlane;
    for (int x = 0; x < w / 2; ++x) {
        const Yuv& a = colors_[upper_[2 * x]];
        const Yuv& b = colors_[upper_[2 * x + 1]];
        const Yuv& c = colors_[lower_[2 * x]];
        const Yuv& d = colors_[lower_[2 * x + 1]];
        cb[x] = static_cast<uint8_t>((a.cb + b.cb + c.cb + d.cb + 2) / 4);
        cr[x] = static_cast<uint8_t>((a.cr + b.cr + c.cr + d.cr + 2) / 4);
    }
}

}  // namespace pc::recording
