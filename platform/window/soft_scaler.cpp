#include "window/soft_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "window/pacing.h"

namespace pc::window {

SoftScaler::Tap SoftScaler::tap(int dst, int srcSize, int dstSize, bool smooth) {
    double u = (dst + 0.5) * srcSize / dstSize;  // output pixel centre in source pixels
    double whole = std::floor(u);
    if (!smooth) {
        int a = std::clamp(static_cast<int>(whole), 0, srcSize - 1);
        return {a, a, 0};
    }
    // Inside a source pixel the colour is flat; within half a prescaled pixel of its edge it
    // ramps linearly to the neighbour's, as bilinear filtering of the prescaled picture does.
    int k = prescaleFactor(srcSize, dstSize);
    double edge = 0.5 - 0.5 / k;
    double centre = u - whole - 0.5;
    double f = (centre - std::clamp(centre, -edge, edge)) * k + 0.5;
    double q = whole + f - 0.5;  // position between texel centres
    double a = std::floor(q);
    int weight = static_cast<int>(std::lround((q - a) * 256));
    int ia = static_cast<int>(a);
    if (weight >= 256) {
        ++ia;
        weight = 0;
    }
    int ib = std::clamp(ia + 1, 0, srcSize - 1);
    ia = std::clamp(ia, 0, srcSize - 1);
    if (ia == ib) weight = 0;
    return {ia, ib, weight};
}

void SoftScaler::configure(int srcW, int srcH, int dstW, int dstH, bool smooth) {
    srcW_ = srcW;
    srcH_ = srcH;
    dstW_ = dstW;
    dstH_ = dstH;
    runs_.clear();
    for (int x = 0; x < dstW; ++x) {
        Tap t = tap(x, srcW, dstW, smooth);
        if (t.weight == 0 && !runs_.empty() && runs_.back().weight == 0 && runs_.back().a == t.a) {
            ++runs_.back().count;
        } else {
            runs_.push_back({t.a, 1, t.weight});
        }
    }
    rows_.resize(static_cast<size_t>(dstH));
    flatRow_.assign(static_cast<size_t>(srcH), -1);
    for (int y = 0; y < dstH; ++y) {
        rows_[y] = tap(y, srcH, dstH, smooth);
        if (rows_[y].weight == 0 && flatRow_[rows_[y].a] < 0) flatRow_[rows_[y].a] = y;
    }
    // Blended rows are drawn from the flat rows of their two sources, when those exist (they
    // do whenever the picture is enlarged).
    direct_ = true;
    for (const Tap& t : rows_) {
        if (t.weight && (flatRow_[t.a] < 0 || flatRow_[t.b] < 0)) direct_ = false;
    }
    scaledRows_.assign(direct_ ? 0 : static_cast<size_t>(srcH) * dstW, 0);
    scaledRowsFilled_ = false;
    rowColors_.resize(static_cast<size_t>(srcW));
}

void SoftScaler::scaleRow(const uint8_t* src, const uint32_t colors[256], uint32_t* out) {
    uint32_t* row = rowColors_.data();
    for (int x = 0; x < srcW_; ++x) row[x] = colors[src[x]];
    for (const Run& r : runs_) {
        if (r.weight) {
            *out++ = blendPixels(row[r.a], row[r.a + 1], r.weight);
        } else {
            uint32_t c = row[r.a];
            for (int i = 0; i < r.count; ++i) *out++ = c;
        }
    }
}

void SoftScaler::draw(const uint8_t* indexes, const uint32_t colors[256], uint32_t* dst,
                      int pitch) {
    drawRows(indexes, colors, dst, pitch, nullptr);
}

void SoftScaler::drawChanged(const uint8_t* indexes, const uint32_t colors[256], uint32_t* dst,
                             int pitch, const uint8_t* changedRows, std::vector<Band>& bands) {
    bands.clear();
    if (dstW_ <= 0 || dstH_ <= 0) return;
    // Without the rows of the last draw at hand, every row is drawn.
    if (!direct_ && !scaledRowsFilled_) changedRows = nullptr;
    drawRows(indexes, colors, dst, pitch, changedRows);
    for (int y = 0; y < dstH_; ++y) {
        const Tap& t = rows_[y];
        if (changedRows && !changedRows[t.a] && !(t.weight && changedRows[t.b])) continue;
        if (!bands.empty() && bands.back().end == y) {
            ++bands.back().end;
        } else {
            bands.push_back({y, y + 1});
        }
    }
}

void SoftScaler::drawRows(const uint8_t* indexes, const uint32_t colors[256], uint32_t* dst,
                          int pitch, const uint8_t* changedRows) {
    if (dstW_ <= 0 || dstH_ <= 0) return;
    const auto changed = [changedRows](int row) { return !changedRows || changedRows[row]; };
    auto* base = reinterpret_cast<uint8_t*>(dst);
    auto outRow = [&](int y) {
        return reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * pitch);
    };
    auto sourceRow = [&](int y) { return indexes + static_cast<size_t>(y) * srcW_; };
    const size_t rowBytes = static_cast<size_t>(dstW_) * 4;
    // Byte by byte in 16-bit arithmetic, which compilers turn into wide vector code.
    auto blendRows = [&](uint32_t* out, const uint32_t* a, const uint32_t* b, int weight) {
        auto* o = reinterpret_cast<uint8_t*>(out);
        auto* pa = reinterpret_cast<const uint8_t*>(a);
        auto* pb = reinterpret_cast<const uint8_t*>(b);
        const auto w = static_cast<uint16_t>(weight), v = static_cast<uint16_t>(256 - weight);
        for (size_t i = 0; i < rowBytes; ++i) {
            o[i] = static_cast<uint8_t>((pa[i] * v + pb[i] * w) >> 8);
        }
    };

    if (direct_) {
        // Flat rows first: each source row scaled once, then copied; blends from those.
        // Unchanged rows keep what the last draw left, which blends may read.
        for (int y = 0; y < dstH_; ++y) {
            const Tap& t = rows_[y];
            if (t.weight || !changed(t.a)) continue;
            if (flatRow_[t.a] == y) {
                scaleRow(sourceRow(t.a), colors, outRow(y));
            } else {
                std::memcpy(outRow(y), outRow(flatRow_[t.a]), rowBytes);
            }
        }
        for (int y = 0; y < dstH_; ++y) {
            const Tap& t = rows_[y];
            if (t.weight && (changed(t.a) || changed(t.b)))
                blendRows(outRow(y), outRow(flatRow_[t.a]), outRow(flatRow_[t.b]), t.weight);
        }
        return;
    }
    for (int y = 0; y < srcH_; ++y) {
        if (!changed(y)) continue;
        scaleRow(sourceRow(y), colors, scaledRows_.data() + static_cast<size_t>(y) * dstW_);
    }
    scaledRowsFilled_ = scaledRowsFilled_ || !changedRows;
    for (int y = 0; y < dstH_; ++y) {
        const Tap& t = rows_[y];
        if (!changed(t.a) && !(t.weight && changed(t.b))) continue;
        const uint32_t* a = scaledRows_.data() + static_cast<size_t>(t.a) * dstW_;
        if (!t.weight) {
            std::memcpy(outRow(y), a, rowBytes);
        } else {
            blendRows(outRow(y), a, scaledRows_.data() + static_cast<size_t>(t.b) * dstW_,
                      t.weight);
        }
    }
}

}  // namespace pc::window
