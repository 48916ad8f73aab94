#pragma once
// The GIF file itself, through giflib: the logical screen, the loop extension, and images with
// their own colour tables, delays and transparent colour. The pixels are compressed by GifLzw;
// output is buffered and written in large pieces.

#include <gif_lib.h>

#include <cstdint>
#include <span>
#include <vector>

#include "host/files/atomic_file.h"
#include "host/recording/gif_lzw.h"
#include "host/recording/picture.h"

namespace pc::recording {

constexpr int kNoTransparency = -1;

class GifWriter {
  public:
    // Starts the file with a logical screen of `screen`. When `screenFinal` is false the
    // screen size is written again by close(): the file is then kept in memory until close()
    // when the target cannot go back to its start (a FIFO or a device).
    GifWriter(AtomicFile& file, Size screen, bool screenFinal);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // One image: `pixels` holds rect.width * rect.height colour indexes, row by row; `colors`
    // has a power-of-two size of 2 to 256 entries.
    void writeImage(const Placement& rect, std::span<const GifColorType> colors, int transparent,
                    int delayCs, const uint8_t* pixels);
    // Ends the file with the final logical screen size and writes out what is buffered.
    void close(Size screen);

  private:
    static int output(GifFileType* gif, const GifByteType* data, int length);
    void check(int rc);
    void flush();

    AtomicFile& file_;
    GifFileType* gif_ = nullptr;
    int fd_ = -1;
    bool holdAll_ = false;
    bool patchScreen_ = false;
    std::vector<uint8_t> buffer_;
    GifLzw lzw_;
    std::vector<uint8_t> data_;  // one image's compressed sub-blocks
    int writeErrno_ = 0;
};

}  // namespace pc::recording
