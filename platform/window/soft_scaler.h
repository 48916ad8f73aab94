#pragma once
// Scaling on the CPU, for hosts without a graphics processor (a virtual X server, a remote
// desktop): there a software OpenGL costs many times more than drawing the picture directly.
// Draws an indexed frame into a 32-bit pixel buffer, either by nearest neighbour or "sharp
// bilinear" (as if enlarged by whole pixels first and then smoothly reduced to size, so only
// the edges between source pixels are blended). Every row and column of the output is either
// a copy of one source row/column or a blend of two neighbours, so each source row is scaled
// horizontally once and the output rows are copies or blends of those.

#include <cstdint>
#include <vector>

namespace pc::window {

class SoftScaler {
  public:
    // Prepares drawing a srcW x srcH picture as dstW x dstH.
    void configure(int srcW, int srcH, int dstW, int dstH, bool smooth);
    // Draws palette indexes (srcW per row) through `colors` into dst (pitch in bytes).
    void draw(const uint8_t* indexes, const uint32_t colors[256], uint32_t* dst, int pitch);

    // A run of output rows [first, end).
    struct Band {
        int first = 0, end = 0;
        friend bool operator==(const Band&, const Band&) = default;
    };
    // Draws only the output rows that show a changed source row (`changedRows`: one entry per
    // source row, non-zero when it changed); dst must hold the previous draw of this
    // configuration, whose other rows stay as they are. Sets `bands` to the rows drawn.
    void drawChanged(const uint8_t* indexes, const uint32_t colors[256], uint32_t* dst, int pitch,
                     const uint8_t* changedRows, std::vector<Band>& bands);

    struct Tap {
        int a = 0, b = 0;  // the two source coordinates blended
        int weight = 0;    // of b, out of 256; 0 means a copy of a
    };
    // One output coordinate's sources along an axis. Exposed for tests.
    static Tap tap(int dst, int srcSize, int dstSize, bool smooth);

  private:
    // A stretch of an output row: `count` copies of source pixel `a`, or (weight > 0) one
    // blend of `a` with the pixel after it.
    struct Run {
        int a = 0, count = 0, weight = 0;
    };
    void scaleRow(const uint8_t* src, const uint32_t colors[256], uint32_t* out);
    // `changedRows` null: every row.
    void drawRows(const uint8_t* indexes, const uint32_t colors[256], uint32_t* dst, int pitch,
                  const uint8_t* changedRows);

    int srcW_ = 0, srcH_ = 0, dstW_ = 0, dstH_ = 0;
    std::vector<Tap> rows_;
    std::vector<Run> runs_;
    std::vector<int> flatRow_;          // per source row: the first output row copying it
    bool direct_ = false;               // every source row has such a row
    std::vector<uint32_t> scaledRows_;  // otherwise: each source row scaled horizontally
    bool scaledRowsFilled_ = false;     // scaledRows_ holds every row of the last draw
    std::vector<uint32_t> rowColors_;   // one source row as pixels
};

// Blends two 0xAARRGGBB pixels, `weight` of b out of 256.
constexpr uint32_t blendPixels(uint32_t a, uint32_t b, int weight) {
    uint32_t w = static_cast<uint32_t>(weight), v = 256 - w;
    uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    uint32_t ag = ((((a >> 8) & 0xFF00FFu) * v + ((b >> 8) & 0xFF00FFu) * w)) & 0xFF00FF00u;
    return rb | ag;
}

}  // namespace pc::window
