// GIF recordings, read back with giflib: they play at the right speed in a browser (no delay
// below 2 cs, the delays adding up to the recorded time), show every picture exactly at 4:3,
// store only what changed, and with square pixels show each mode at its native size.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/recording/picture.h"
#include "recording_support.h"

namespace pc::recording_test {
namespace {

constexpr int64_t kCsNs = 10'000'000;

// The screen shown from centisecond `startCs` of the GIF: the latest frame whose time rounds
// to it or earlier.
const Frame& expectedAt(const Timeline& line, int64_t startCs) {
    const int64_t origin = line.frames.front().timeNs;
    return onScreenAt(line, origin + startCs * kCsNs + kCsNs / 2 - 1);
}

int64_t recordedCs(const Timeline& line) {
    return (line.endNs - line.frames.front().timeNs + kCsNs / 2) / kCsNs;
}

enum class Content {
    MovingBand,              // every frame differs from the one before
    BandPaletteStillAndText  // the band, then a palette change, a still stretch and text
};

struct TimingCase {
    const char* name;
    int64_t periodNs;
    int frames;
    Content content;
    int64_t endAfterLastNs;  // from the last frame to the end of the recording
};

class GifTiming : public ::testing::TestWithParam<TimingCase> {};

// Frames of the case: a moving band, or (when not every frame differs) the band, a palette
// change over the whole screen that keeps the pixels, a still stretch and a switch to text.
Timeline timingLine(const TimingCase& c) {
    Timeline line;
    const int64_t start = 987'654'321;
    addBand(line, c.frames, c.periodNs, start);
    if (c.content == Content::BandPaletteStillAndText) {
        int64_t t = start + c.frames * c.periodNs;
        for (int i = 0; i < 10; ++i, t += c.periodNs) {
            Frame f = bandFrame(c.frames - 1, t);
            for (int k = 0; k < 256; ++k) f.palette[k] = {f.palette[k].b, f.palette[k].r, 77};
            line.frames.push_back(f);
        }
        for (int i = 0; i < 12; ++i, t += c.periodNs) {
            line.frames.push_back(patternFrame(720, 400, i / 4, t));
        }
    }
    line.endNs = line.frames.back().timeNs + c.endAfterLastNs;
    return line;
}

TEST_P(GifTiming, PlaysAtTheRightSpeedAndShowsEachScreenExactly) {
    const TimingCase& c = GetParam();
    TempDir dir;
    const Timeline line = timingLine(c);
    record(line, dir / "line.gif");
    const GifFile gif = readGif(dir / "line.gif");

    ASSERT_EQ(gif.width, recording::kAllModes4x3.width);
    ASSERT_EQ(gif.height, recording::kAllModes4x3.height);
    ASSERT_EQ(gif.width * 3, gif.height * 4);
    ASSERT_FALSE(gif.images.empty());
    // The fewest whole frames that last 2 cs: while every frame differs, no picture is held
    // longer than that (rounded up to the centisecond).
    const int64_t holdNs = (2 * kCsNs + c.periodNs - 1) / c.periodNs * c.periodNs;
    const int64_t longestCs = (holdNs + kCsNs - 1) / kCsNs;
    const int64_t lastFrameCs = (line.frames.back().timeNs - line.frames.front().timeNs) / kCsNs;
    int64_t startCs = 0;
    for (size_t k = 0; k < gif.images.size(); ++k) {
        SCOPED_TRACE("image " + std::to_string(k) + " at " + std::to_string(startCs) + " cs");
        const GifImage& image = gif.images[k];
        EXPECT_GE(image.delayCs, 2);
        const bool last = k + 1 == gif.images.size();
        if (c.content == Content::MovingBand && startCs + image.delayCs <= lastFrameCs) {
            EXPECT_LE(image.delayCs, longestCs);
        }
        const Frame& expected = last ? line.frames.back() : expectedAt(line, startCs);
        EXPECT_TRUE(image.screen == stretched(expected, gif.width, gif.height));
        startCs += image.delayCs;
    }
    // The whole GIF lasts as long as the recording, to within a frame.
    EXPECT_NEAR(static_cast<double>(startCs), static_cast<double>(recordedCs(line)),
                static_cast<double>(c.periodNs) / kCsNs);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, GifTiming,
    ::testing::Values(TimingCase{"vga70Hz", kVgaPeriodNs, 105, Content::MovingBand, kVgaPeriodNs},
                      TimingCase{"vga60Hz", 16'683'333, 90, Content::MovingBand, 16'683'333},
                      TimingCase{"exactly50Hz", 20'000'000, 75, Content::MovingBand, 20'000'000},
                      TimingCase{"mono49Hz", 20'080'321, 75, Content::MovingBand, 20'080'321},
                      TimingCase{"slow10Hz", 100'000'000, 12, Content::MovingBand, 100'000'000},
                      TimingCase{"endsRightAfterAFrame", kVgaPeriodNs, 40, Content::MovingBand,
                                 1'000'000},
                      TimingCase{"paletteStillAndText", kVgaPeriodNs, 30,
                                 Content::BandPaletteStillAndText, kVgaPeriodNs},
                      TimingCase{"stillLongerThanOneDelay", kVgaPeriodNs, 2, Content::MovingBand,
                                 700 * 1'000'000'000LL}),
    [](const auto& param) { return std::string(param.param.name); });

// A band that moves is all that is stored: every image after the first covers only the rows
// the band is stretched over, and the unchanged pixels inside it are left transparent.
TEST(GifRecording, StoresOnlyTheBandThatChanged) {
    TempDir dir;
    Timeline line;
    addBand(line, 40, kVgaPeriodNs, 0);
    line.endNs = line.frames.back().timeNs + kVgaPeriodNs;
    record(line, dir / "band.gif");
    const GifFile gif = readGif(dir / "band.gif");
    ASSERT_GT(gif.images.size(), 10u);
    // Native rows 100-119 on the 540-line picture.
    const int top = 100 * gif.height / 200, bottom = (120 * gif.height + 199) / 200;
    EXPECT_EQ(gif.images[0].width * gif.images[0].height, gif.width * gif.height);
    for (size_t k = 1; k < gif.images.size(); ++k) {
        SCOPED_TRACE(k);
        const GifImage& image = gif.images[k];
        EXPECT_GE(image.top, top);
        EXPECT_LE(image.top + image.height, bottom);
        EXPECT_LT(image.width * image.height, gif.width * gif.height / 10);
        EXPECT_TRUE(image.transparent);
    }
}

struct SquareCase {
    const char* name;
    std::vector<std::pair<int, int>> sizes;  // the frame size of each stretch of frames
};

class GifSquarePixels : public ::testing::TestWithParam<SquareCase> {};

// With square pixels every frame is shown at its native size in the top left corner of a
// screen as large as the largest frame; the rest of the screen is black (or, before anything
// larger was shown, not drawn at all).
TEST_P(GifSquarePixels, ShowsEachModeAtItsNativeSize) {
    const SquareCase& c = GetParam();
    TempDir dir;
    Timeline line;
    int64_t t = 0;
    int widest = 0, tallest = 0;
    for (size_t s = 0; s < c.sizes.size(); ++s) {
        const auto [w, h] = c.sizes[s];
        widest = std::max(widest, w);
        tallest = std::max(tallest, h);
        for (int i = 0; i < 8; ++i, t += kVgaPeriodNs) {
            // At most 128 colours, leaving the colour table room for black.
            Frame f = patternFrame(w, h, static_cast<int>(s) * 10 + i, t);
            for (uint8_t& p : f.pixels) p &= 0x7F;
            line.frames.push_back(f);
        }
    }
    line.endNs = t;
    record(line, dir / "square.gif", RecordingOptions{.squarePixels = true});
    const GifFile gif = readGif(dir / "square.gif");
    EXPECT_EQ(gif.width, widest);
    EXPECT_EQ(gif.height, tallest);
    int64_t startCs = 0;
    for (size_t k = 0; k < gif.images.size(); ++k) {
        SCOPED_TRACE(k);
        const GifImage& image = gif.images[k];
        const Frame& f =
            k + 1 == gif.images.size() ? line.frames.back() : expectedAt(line, startCs);
        size_t wrong = 0;
        for (int y = 0; y < gif.height; ++y) {
            for (int x = 0; x < gif.width; ++x) {
                const size_t at = static_cast<size_t>(y) * gif.width + x;
                if (x < f.width && y < f.height) {
                    wrong += !image.drawn[at] || !(image.screen[at] == f.at(x, y));
                } else {
                    wrong += image.drawn[at] && !(image.screen[at] == Rgb{});
                }
            }
        }
        EXPECT_EQ(wrong, 0u);
        startCs += image.delayCs;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, GifSquarePixels,
                         ::testing::Values(SquareCase{"oneMode", {{320, 200}}},
                                           SquareCase{"textGraphicsText",
                                                      {{720, 400}, {320, 200}, {720, 400}}},
                                           SquareCase{"graphicsThenText", {{320, 200}, {720, 400}}},
                                           SquareCase{"wideThenTall", {{720, 350}, {640, 480}}}),
                         [](const auto& param) { return std::string(param.param.name); });

// A FIFO cannot seek back to the screen size at the start: the file still arrives with the
// size of the largest frame.
TEST(GifRecording, SquarePixelsThroughAFifoGiveTheFinalScreenSize) {
    TempDir dir;
    const std::string fifo = dir / "out.gif";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ::fcntl(reader, F_SETPIPE_SZ, 1 << 20);
    Timeline line;
    line.frames = {patternFrame(320, 200, 1, 0), patternFrame(720, 400, 2, kVgaPeriodNs)};
    line.endNs = 3 * kVgaPeriodNs;
    record(line, fifo, RecordingOptions{.squarePixels = true});
    uint8_t head[10] = {};
    ASSERT_EQ(::read(reader, head, sizeof head), static_cast<ssize_t>(sizeof head));
    ::close(reader);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 6), "GIF89a");
    EXPECT_EQ(head[6] | head[7] << 8, 720);
    EXPECT_EQ(head[8] | head[9] << 8, 400);
}

}  // namespace
}  // namespace pc::recording_test
