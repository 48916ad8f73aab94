// Video recordings through ffmpeg, checked with ffprobe and decoded back with ffmpeg: .mp4 is
// H.264 4:2:0 with its index first (browsers and phones), .mkv is exact at the native size and
// shown 4:3, .webm is lossless VP9 at 4:3; a mode switch keeps every pixel of every mode.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/recording/picture.h"
#include "recording_support.h"

namespace pc::recording_test {
namespace {

#define SKIP_WITHOUT_FFMPEG()                                                        \
    if (!haveFfmpeg()) {                                                             \
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed (Debian: apt install " \
                        "ffmpeg); video recordings cannot be checked here";          \
    }

// A timeline of a moving band, with a gap where two retraces brought no frame (the frame before
// stays on screen), ending one period after the last frame.
Timeline bandLine(int frames) {
    Timeline line;
    addBand(line, frames, kVgaPeriodNs, 0);
    Frame late = bandFrame(frames + 5, (frames + 2) * kVgaPeriodNs);
    line.frames.push_back(late);
    line.endNs = late.timeNs + kVgaPeriodNs;
    return line;
}

// The frame each output frame of a constant-rate video shows.
std::vector<const Frame*> slots(const Timeline& line) {
    std::vector<const Frame*> out;
    const int64_t origin = line.frames.front().timeNs;
    const int64_t count = (line.endNs - origin + kVgaPeriodNs / 2) / kVgaPeriodNs;
    for (int64_t i = 0; i < count; ++i) out.push_back(&onScreenAt(line, origin + i * kVgaPeriodNs));
    return out;
}

double seconds(const Timeline& line) {
    return static_cast<double>(line.endNs - line.frames.front().timeNs) / 1e9;
}

// The top-level boxes of an MP4 file, in order.
std::vector<std::string> mp4Boxes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> boxes;
    size_t at = 0;
    while (at + 8 <= data.size()) {
        uint64_t size = 0;
        for (int i = 0; i < 4; ++i) size = size << 8 | static_cast<uint8_t>(data[at + i]);
        boxes.emplace_back(data.data() + at + 4, 4);
        if (size == 1 && at + 16 <= data.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | static_cast<uint8_t>(data[at + i]);
        }
        if (size < 8) break;
        at += size;
    }
    return boxes;
}

struct FormatCase {
    const char* name;
    const char* file;
    bool squarePixels;
    std::map<std::string, std::string> stream;  // what ffprobe must report
    int width, height;
    recording::Placement frame;  // where the 320x200 frame is shown; black around it
    int tolerance;  // per colour channel, where the picture is flat; -1: exact everywhere
};

class VideoFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(VideoFormats, PlaysAt4x3WithTheRightLengthAndColours) {
    SKIP_WITHOUT_FFMPEG();
    const FormatCase& c = GetParam();
    TempDir dir;
    const Timeline line = bandLine(10);
    const std::string path = dir / c.file;
    record(line, path, RecordingOptions{.squarePixels = c.squarePixels});
    ASSERT_EQ(dir.entries(), std::vector<std::string>{c.file});

    std::map<std::string, std::string> info = probe(path);
    for (const auto& [key, value] : c.stream) EXPECT_EQ(info[key], value) << key;
    EXPECT_EQ(info["width"], std::to_string(c.width));
    EXPECT_EQ(info["height"], std::to_string(c.height));
    EXPECT_NEAR(std::atof(info["duration"].c_str()), seconds(line), 1.5 * kVgaPeriodNs / 1e9);

    const std::vector<const Frame*> expected = slots(line);
    const auto decoded = decodeVideo(path, c.width, c.height);
    ASSERT_EQ(decoded.size(), expected.size());
    for (size_t k = 0; k < decoded.size(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const Frame& f = *expected[k];
        if (c.tolerance < 0) {
            EXPECT_TRUE(decoded[k] == stretched(f, c.width, c.height));
            continue;
        }
        // Compare where the native picture is flat: the centre of each native pixel whose
        // neighbours all have its colour (H.264's 4:2:0 blurs colour edges).
        const recording::Placement& p = c.frame;
        int worst = 0;
        for (int y = 1; y + 1 < f.height; y += 3) {
            for (int x = 1; x + 1 < f.width; x += 3) {
                bool flat = true;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx)
                        flat = flat && f.at(x + dx, y + dy) == f.at(x, y);
                }
                if (!flat) continue;
                const int px = p.x + (2 * x + 1) * p.width / (2 * f.width);
                const int py = p.y + (2 * y + 1) * p.height / (2 * f.height);
                const Rgb got = decoded[k][static_cast<size_t>(py) * c.width + px];
                const Rgb want = f.at(x, y);
                worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g),
                                  std::abs(got.b - want.b)});
            }
        }
        // The border around the frame, a little way off its edge.
        for (int y = 0; y < c.height; y += 7) {
            for (int x = 0; x < c.width; x += 7) {
                if (x >= p.x - 4 && x < p.x + p.width + 4 && y >= p.y - 4 &&
                    y < p.y + p.height + 4) {
                    continue;
                }
                const Rgb got = decoded[k][static_cast<size_t>(y) * c.width + x];
                worst = std::max({worst, int{got.r}, int{got.g}, int{got.b}});
            }
        }
        EXPECT_LE(worst, c.tolerance);
    }
    if (std::string(c.file).ends_with(".mp4")) {
        // The index before the media data: players start before the whole file arrives.
        const std::vector<std::string> boxes = mp4Boxes(path);
        const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
        const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
        ASSERT_NE(moov, boxes.end());
        ASSERT_NE(mdat, boxes.end());
        EXPECT_LT(moov - boxes.begin(), mdat - boxes.begin());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Containers, VideoFormats,
    ::testing::Values(
        FormatCase{"mp4",
                   "line.mp4",
                   false,
                   {{"codec_name", "h264"},
                    {"profile", "Main"},
                    {"pix_fmt", "yuv420p"},
                    {"display_aspect_ratio", "4:3"},
                    {"color_space", "bt709"},
                    {"color_range", "tv"}},
                   1440,
                   1080,
                   {0, 0, 1440, 1080},
                   6},
        FormatCase{"mp4SquarePixels",
                   "run.mp4",
                   true,
                   {{"codec_name", "h264"}, {"display_aspect_ratio", "4:3"}},
                   1440,
                   1080,
                   {80, 140, 1280, 800},
                   6},
        FormatCase{"mkv",
                   "line.mkv",
                   false,
                   {{"codec_name", "h264"},
                    {"pix_fmt", "gbrp"},
                    {"sample_aspect_ratio", "5:6"},
                    {"display_aspect_ratio", "4:3"}},
                   320,
                   200,
                   {0, 0, 320, 200},
                   -1},
        FormatCase{"mkvSquarePixels",
                   "line.mkv",
                   true,
                   {{"codec_name", "h264"}, {"pix_fmt", "gbrp"}, {"sample_aspect_ratio", "1:1"}},
                   320,
                   200,
                   {0, 0, 320, 200},
                   -1},
        FormatCase{"webm",
                   "line.webm",
                   false,
                   {{"codec_name", "vp9"},
                    {"pix_fmt", "yuv444p"},
                    {"sample_aspect_ratio", "1:1"},
                    {"display_aspect_ratio", "4:3"}},
                   320,
                   240,
                   {0, 0, 320, 240},
                   2}),
    [](const auto& param) { return std::string(param.param.name); });

// Neighbouring pixels always differ, in colours far apart, so that the runs of a stretched
// frame show where each native pixel went.
Frame alternating(int width, int height, int64_t timeNs) {
    Frame f = patternFrame(width, height, 0, timeNs);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            f.pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint8_t>(16 * ((x & 1) | (y & 1) << 1 | ((x / 2 + y / 2) % 4) << 2));
        }
    }
    return f;
}

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// True when `picture` is `frame` with every pixel replicated into a solid block of its own,
// in order: the runs along the top row and the left column give each block's source.
bool keepsEveryPixel(const std::vector<Rgb>& picture, int width, int height, const Frame& frame,
                     int tolerance) {
    std::vector<int> column(static_cast<size_t>(width)), row(static_cast<size_t>(height));
    for (int x = 1; x < width; ++x) {
        column[x] = column[x - 1] + !near(picture[x], picture[x - 1], tolerance);
    }
    for (int y = 1; y < height; ++y) {
        row[y] = row[y - 1] + !near(picture[static_cast<size_t>(y) * width],
                                    picture[static_cast<size_t>(y - 1) * width], tolerance);
    }
    if (column.back() + 1 != frame.width || row.back() + 1 != frame.height) return false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!near(picture[static_cast<size_t>(y) * width + x], frame.at(column[x], row[y]),
                      tolerance)) {
                return false;
            }
        }
    }
    return true;
}

struct SwitchCase {
    const char* file;
    int width, height;  // the picture that holds both modes
    int tolerance;
};

class VideoModeSwitch : public ::testing::TestWithParam<SwitchCase> {};

// Graphics, then 720x400 text: one stream that holds both, with every pixel of each mode.
TEST_P(VideoModeSwitch, KeepsEveryPixelOfBothModes) {
    SKIP_WITHOUT_FFMPEG();
    const SwitchCase& c = GetParam();
    TempDir dir;
    Timeline line;
    for (int i = 0; i < 3; ++i) line.frames.push_back(alternating(320, 200, i * kVgaPeriodNs));
    for (int i = 3; i < 5; ++i) line.frames.push_back(alternating(720, 400, i * kVgaPeriodNs));
    line.endNs = 5 * kVgaPeriodNs;
    const std::string path = dir / c.file;
    record(line, path);
    ASSERT_EQ(dir.entries(), std::vector<std::string>{c.file});
    std::map<std::string, std::string> info = probe(path);
    EXPECT_EQ(info["width"], std::to_string(c.width));
    EXPECT_EQ(info["height"], std::to_string(c.height));
    EXPECT_EQ(info["display_aspect_ratio"], "4:3");
    EXPECT_NEAR(std::atof(info["duration"].c_str()), seconds(line), 1.5 * kVgaPeriodNs / 1e9);
    const auto decoded = decodeVideo(path, c.width, c.height);
    ASSERT_EQ(decoded.size(), line.frames.size());
    for (size_t k = 0; k < decoded.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(keepsEveryPixel(decoded[k], c.width, c.height, line.frames[k], c.tolerance));
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoModeSwitch,
                         ::testing::Values(SwitchCase{"line.mkv", 720, 400, 0},
                                           SwitchCase{"line.webm", 720, 540, 2}),
                         [](const auto& param) {
                             return std::string(param.param.file).substr(4 + 1);
                         });

}  // namespace
}  // namespace pc::recording_test
