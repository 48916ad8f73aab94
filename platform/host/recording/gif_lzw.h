#pragma once
// GIF's LZW compression, done here rather than line by line through giflib because it is most of
// the cost of a recording: the dictionary is a table indexed by (prefix code, pixel), found in
// one step, and made empty again by moving to a new generation instead of clearing it; runs of
// one colour are matched whole.
// Code sizes grow and the dictionary restarts at the same points as in giflib's own encoder, so
// every decoder reads the result.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc::recording {

class GifLzw {
  public:
    // Compresses `count` pixels, each below 2^minCodeSize (2 to 8), into `out` as the image's
    // data sub-blocks: each a length byte and up to 255 bytes, without the code size byte that
    // comes before them and without the empty block that ends them.
    void compress(const uint8_t* pixels, size_t count, int minCodeSize, std::vector<uint8_t>& out);

  private:
    void startGeneration();
    // Where the code of `length` pixels of `color` is kept in runCodes_.
    static size_t runIndex(uint32_t color, uint32_t length);

    // Entry (prefix * alphabet + pixel): generation << 12 | code, valid in its generation only.
    std::vector<uint32_t> table_;
    uint32_t generation_ = 0;
    std::vector<uint8_t> packed_;  // the codes before they are cut into sub-blocks
    // The dictionary's runs of one colour: the longest of each colour in this generation, and
    // the code of each length up to it.
    std::array<uint16_t, 256> longestRun_{};
    std::vector<uint16_t> runCodes_ = std::vector<uint16_t>(256 * 4097);
};

}  // namespace pc::recording
