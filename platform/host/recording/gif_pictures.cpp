#include "host/recording/gif_pictures.h"

#include <algorithm>
#include <cstring>

#include "host/recording/timing.h"

namespace pc::recording {

namespace {

constexpr int kMaxColors = 256;

uint32_t packRgb(const Rgb& c) {
    return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

std::array<uint32_t, 256> packedPalette(const Frame& frame) {
    std::array<uint32_t, 256> out;
    for (int i = 0; i < 256; ++i) out[i] = packRgb(frame.palette[i]);
    return out;
}

// The bounding box of the pixels whose colour differs between two frames of one size; empty
// (width 0) when none does.
Placement changedRect(const Frame& before, const Frame& after) {
    const int w = after.width;
    const auto rgbBefore = packedPalette(before);
    const auto rgbAfter = packedPalette(after);
    const bool samePalette = before.palette == after.palette;
    int left = w, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < after.height; ++y) {
        const uint8_t* a = before.pixels.data() + static_cast<size_t>(y) * w;
        const uint8_t* b = after.pixels.data() + static_cast<size_t>(y) * w;
        if (samePalette && std::memcmp(a, b, static_cast<size_t>(w)) == 0) continue;
        const auto differs = [&](int x) { return rgbBefore[a[x]] != rgbAfter[b[x]]; };
        int first = 0;
        while (first < w && !differs(first)) ++first;
        if (first == w) continue;
        int last = w - 1;
        while (!differs(last)) --last;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

bool samePicture(const Frame& a, const Frame& b) {
    if (a.width != b.width || a.height != b.height) return false;
    if (a.palette == b.palette) return a.pixels == b.pixels;
    const auto rgbA = packedPalette(a);
    const auto rgbB = packedPalette(b);
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (rgbA[a.pixels[i]] != rgbB[b.pixels[i]]) return false;
    }
    return true;
}

GifPictures::GifPictures(GifWriter& writer, bool squarePixels)
    : writer_(writer), square_(squarePixels), screen_(squarePixels ? Size{} : kAllModes4x3) {}

void GifPictures::write(const Frame& picture, int64_t delayCs) {
    next_ = &picture;
    const int64_t first = std::min(delayCs, kGifMaxDelayCs);
    if (shown_.width == next_->width && shown_.height == next_->height) {
        Placement changed = changedRect(shown_, *next_);
        if (changed.width == 0) {
            writeNothing(first);
        } else {
            writeChange(changed, first);
        }
    } else {
        writeWhole(first);
    }
    for (int64_t rest = delayCs - first; rest > 0; rest -= kGifMaxDelayCs) {
        writeNothing(std::min(rest, kGifMaxDelayCs));
    }
    shown_.width = next_->width;
    shown_.height = next_->height;
    shown_.pixels.assign(next_->pixels.begin(), next_->pixels.end());
    shown_.palette = next_->palette;
}

// One transparent pixel: the picture stays as it is for `delayCs`.
void GifPictures::writeNothing(int64_t delayCs) {
    const GifColorType colors[2] = {{0, 0, 0}, {0, 0, 0}};
    uint8_t pixel = 0;
    writer_.writeImage({0, 0, 1, 1}, colors, 0, static_cast<int>(delayCs), &pixel);
}

const Stretch& GifPictures::stretchFor(const Frame& frame) {
    const Size size{frame.width, frame.height};
    if (!(stretch_.frame == size)) {
        stretch_ =
            Stretch(size, square_ ? Placement{0, 0, size.width, size.height}
                                  : Placement{0, 0, kAllModes4x3.width, kAllModes4x3.height});
    }
    return stretch_;
}

// A picture of another size than the one before: all of it (with square pixels, over what the
// previous size covered too, black where the new frame does not reach).
void GifPictures::writeWhole(int64_t delayCs) {
    const Stretch& s = stretchFor(*next_);
    const Size size =
        square_ ? unite(Size{shown_.width, shown_.height}, Size{next_->width, next_->height})
                : kAllModes4x3;
    screen_ = unite(screen_, size);
    startColors();
    for (uint8_t index : next_->pixels) addColor(index);
    // Black around a smaller frame; should the frame use 256 other colours, the darkest.
    uint8_t outside = 0;
    if (size.width > s.place.width || size.height > s.place.height) {
        outside = colors_.size() < kMaxColors ? colorIndex(Rgb{}) : darkestColor();
    }
    pixels_.assign(static_cast<size_t>(size.width) * size.height, outside);
    for (int y = 0; y < s.place.height; ++y) {
        uint8_t* dst = pixels_.data() + static_cast<size_t>(y) * size.width;
        if (y > 0 && s.row[y] == s.row[y - 1]) {
            std::memcpy(dst, dst - size.width, static_cast<size_t>(s.place.width));
            continue;
        }
        const uint8_t* src = next_->pixels.data() + static_cast<size_t>(s.row[y]) * next_->width;
        for (int x = 0; x < s.place.width; ++x) dst[x] = local_[src[s.column[x]]];
    }
    writer_.writeImage({0, 0, size.width, size.height}, finishColors(), kNoTransparency,
                       static_cast<int>(delayCs), pixels_.data());
}

// The rectangle that changed (native coordinates), stretched to the picture, with the
// pixels that kept their colour transparent when the colour table has room for that.
void GifPictures::writeChange(const Placement& changed, int64_t delayCs) {
    const Stretch& s = stretchFor(*next_);
    const int w = next_->width;
    const auto rgbShown = packedPalette(shown_);
    const auto rgbHeld = packedPalette(*next_);
    // Which pixels of the rectangle keep their colour, and which colours the others use.
    startColors();
    unchanged_.assign(static_cast<size_t>(changed.width) * changed.height, 0);
    size_t keptCount = 0;
    const uint8_t* const next = next_->pixels.data();
    const uint8_t* const shown = shown_.pixels.data();
    for (int y = 0; y < changed.height; ++y) {
        const size_t row = static_cast<size_t>(changed.y + y) * w + changed.x;
        uint8_t* const kept = unchanged_.data() + static_cast<size_t>(y) * changed.width;
        for (int x = 0; x < changed.width; ++x) {
            const uint8_t index = next[row + x];
            if (rgbHeld[index] == rgbShown[shown[row + x]]) {
                kept[x] = 1;
                ++keptCount;
            } else {
                addColor(index);
            }
        }
    }
    int transparent = kNoTransparency;
    if (keptCount > 0 && colors_.size() < kMaxColors) {
        transparent = static_cast<int>(colors_.size());
    } else {
        unchanged_.assign(unchanged_.size(), 0);
        for (int y = 0; y < changed.height; ++y) {
            const size_t row = static_cast<size_t>(changed.y + y) * w + changed.x;
            for (int x = 0; x < changed.width; ++x) addColor(next_->pixels[row + x]);
        }
    }
    // The native rectangle's place in the picture.
    const auto firstAt = [](const std::vector<int>& map, int source) {
        return static_cast<int>(std::lower_bound(map.begin(), map.end(), source) - map.begin());
    };
    const int left = firstAt(s.column, changed.x);
    const int right = firstAt(s.column, changed.x + changed.width);
    const int top = firstAt(s.row, changed.y);
    const int bottom = firstAt(s.row, changed.y + changed.height);
    const Placement rect{left, top, right - left, bottom - top};
    pixels_.resize(static_cast<size_t>(rect.width) * rect.height);
    line_.resize(static_cast<size_t>(changed.width));
    // Which column of the native rectangle each column of the picture's rectangle shows.
    columns_.resize(static_cast<size_t>(rect.width));
    for (int x = 0; x < rect.width; ++x) columns_[x] = s.column[left + x] - changed.x;
    const int* const columns = columns_.data();
    const uint8_t* const local = local_.data();
    uint8_t* const line = line_.data();
    const uint8_t transparentIndex = static_cast<uint8_t>(transparent);
    int lineRow = -1;
    for (int y = 0; y < rect.height; ++y) {
        uint8_t* const dst = pixels_.data() + static_cast<size_t>(y) * rect.width;
        const int source = s.row[top + y];
        if (source == lineRow) {  // a replicated row
            std::memcpy(dst, dst - rect.width, static_cast<size_t>(rect.width));
            continue;
        }
        const size_t row = static_cast<size_t>(source) * w + changed.x;
        const uint8_t* const kept =
            unchanged_.data() + static_cast<size_t>(source - changed.y) * changed.width;
        for (int x = 0; x < changed.width; ++x) {
            line[x] = kept[x] ? transparentIndex : local[next[row + x]];
        }
        for (int x = 0; x < rect.width; ++x) dst[x] = line[columns[x]];
        lineRow = source;
    }
    writer_.writeImage(rect, finishColors(transparent), transparent, static_cast<int>(delayCs),
                       pixels_.data());
}

void GifPictures::startColors() {
    local_.fill(0);
    used_.fill(false);
    colors_.clear();
}

// Gives palette entry `index` of the picture a place in the colour table; entries of
// equal colour share one.
void GifPictures::addColor(uint8_t index) {
    if (used_[index]) return;
    used_[index] = true;
    local_[index] = colorIndex(next_->palette[index]);
}

uint8_t GifPictures::colorIndex(const Rgb& c) {
    for (size_t i = 0; i < colors_.size(); ++i) {
        const GifColorType& e = colors_[i];
        if (e.Red == c.r && e.Green == c.g && e.Blue == c.b) return static_cast<uint8_t>(i);
    }
    colors_.push_back({c.r, c.g, c.b});
    return static_cast<uint8_t>(colors_.size() - 1);
}

uint8_t GifPictures::darkestColor() const {
    const auto brightness = [](const GifColorType& c) { return c.Red + c.Green + c.Blue; };
    return static_cast<uint8_t>(std::min_element(colors_.begin(), colors_.end(),
                                                 [&](const auto& a, const auto& b) {
                                                     return brightness(a) < brightness(b);
                                                 }) -
                                colors_.begin());
}

// The colour table padded to a power of two, with room for the transparent index.
const std::vector<GifColorType>& GifPictures::finishColors(int transparent) {
    size_t needed = std::max(colors_.size(), static_cast<size_t>(transparent + 1));
    size_t size = 2;
    while (size < needed) size *= 2;
    colors_.resize(size, GifColorType{0, 0, 0});
    return colors_;
}

}  // namespace pc::recording
