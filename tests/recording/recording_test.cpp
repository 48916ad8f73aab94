// Recordings and screenshots: time arithmetic, exact round trips through the files, and the
// errors a person meets with a bad path or a missing encoder.

#include <dirent.h>
#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/image_io.h"
#include "host/recording/formats.h"
#include "host/recording/recorder.h"
#include "host/recording/timing.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using recording::nearestSource;

constexpr int64_t kVgaPeriodNs = recording::kDefaultFramePeriodNs;  // 70.086 Hz

// A fresh empty directory, removed with everything in it at the end of the test.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "artpack-rec-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename());
        return names;
    }

  private:
    fs::path path_;
};

// A frame whose pixels and palette both depend on `seed`, so frames differ in both.
Frame makeFrame(int width, int height, int seed, int64_t timeNs) {
    Frame f;
    f.width = width;
    f.height = height;
    f.timeNs = timeNs;
    f.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            f.pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint8_t>((x / 7 + y / 5 * 3 + seed) % 256);
        }
    }
    for (int i = 0; i < 256; ++i) {
        f.palette[i] = {static_cast<uint8_t>(i * 7 + seed), static_cast<uint8_t>(255 - i),
                        static_cast<uint8_t>(i * 13 + seed * 31)};
    }
    return f;
}

// ---- Time arithmetic -------------------------------------------------------------------

TEST(RecordingTiming, GifDelaysTrackVirtualTime) {
    struct Case {
        int64_t periodNs;
        int frames;
        int minDelay, maxDelay;
    };
    const Case cases[] = {
        {kVgaPeriodNs, 700, 1, 2},  // 70.086 Hz: 1 and 2 alternating
        {16'666'667, 600, 1, 2},    // 60 Hz
        {100'000'000, 50, 10, 10},  // 10 Hz: exact
        {3'000'000, 500, 1, 1},     // faster than a centisecond: runs ahead by design
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.periodNs);
        const int64_t origin = 123'456'789;
        int64_t written = 0;
        for (int i = 0; i < c.frames; ++i) {
            int delay = recording::gifDelayCs(origin, origin + (i + 1) * c.periodNs, written);
            EXPECT_GE(delay, c.minDelay);
            EXPECT_LE(delay, c.maxDelay);
            written += delay;
        }
        double durationCs = static_cast<double>(c.frames) * c.periodNs / 1e7;
        if (c.periodNs >= 10'000'000) {
            EXPECT_LE(std::abs(written - durationCs), 1.0);
        } else {
            EXPECT_EQ(written, c.frames);  // one centisecond each, the least a GIF can do
        }
    }
}

TEST(RecordingTiming, VideoSlotsAndRate) {
    for (int64_t period : {kVgaPeriodNs, int64_t{16'666'667}, int64_t{14'268'184}}) {
        SCOPED_TRACE(period);
        recording::Rational rate = recording::frameRate(period);
        EXPECT_EQ(rate.num * period, rate.den * kNsPerSecond);
        EXPECT_EQ(std::gcd(rate.num, rate.den), 1);
        for (int i = 0; i < 1000; i += 37) {
            // A frame a little early or late still lands in its own slot.
            EXPECT_EQ(recording::videoSlot(500, 500 + i * period, period), i);
            EXPECT_EQ(recording::videoSlot(500, 500 + i * period + period / 3, period), i);
            EXPECT_EQ(recording::videoSlot(500, 500 + i * period - period / 3, period),
                      std::max(i, 0));
        }
    }
}

TEST(RecordingTiming, ReplicationKeepsEverySourcePixel) {
    struct Case {
        int src, dst;
    };
    for (Case c : {Case{320, 720}, Case{640, 720}, Case{200, 480}, Case{348, 480}, Case{350, 480},
                   Case{400, 480}, Case{480, 480}, Case{720, 720}, Case{320, 1440}, Case{200, 1080},
                   Case{400, 1080}, Case{720, 1440}}) {
        SCOPED_TRACE(std::to_string(c.src) + "->" + std::to_string(c.dst));
        std::vector<int> run(c.src, 0);
        int previous = 0;
        for (int d = 0; d < c.dst; ++d) {
            int s = nearestSource(d, c.src, c.dst);
            ASSERT_GE(s, previous);  // in order
            ASSERT_LE(s, previous + 1);
            ASSERT_LT(s, c.src);
            ++run[s];
            previous = s;
        }
        int lo = c.dst / c.src;
        int hi = (c.dst + c.src - 1) / c.src;
        for (int n : run) {
            EXPECT_GE(n, lo);  // every source pixel present, as an even run
            EXPECT_LE(n, hi);
        }
    }
}

// ---- GIF round trip ----------------------------------------------------------------------

struct GifImage {
    std::vector<Rgb> screen;  // the logical screen after this image
    int delayCs = 0;
};

std::vector<GifImage> readGif(const std::string& path, int& width, int& height) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) throw std::runtime_error(GifErrorString(error));
    if (DGifSlurp(gif) != GIF_OK) throw std::runtime_error(GifErrorString(gif->Error));
    width = gif->SWidth;
    height = gif->SHeight;
    std::vector<GifImage> images;
    std::vector<Rgb> screen(static_cast<size_t>(width) * height);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        EXPECT_NE(d.ColorMap, nullptr);  // each image carries its own colours
        EXPECT_FALSE(d.Interlace);
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                int index = image.RasterBits[y * d.Width + x];
                EXPECT_LT(index, d.ColorMap->ColorCount);
                const GifColorType& c = d.ColorMap->Colors[index];
                screen[static_cast<size_t>(d.Top + y) * width + d.Left + x] = {c.Red, c.Green,
                                                                               c.Blue};
            }
        }
        GraphicsControlBlock gcb{};
        EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
        EXPECT_EQ(gcb.TransparentColor, NO_TRANSPARENT_COLOR);
        images.push_back({screen, gcb.DelayTime});
    }
    DGifCloseFile(gif, &error);
    return images;
}

TEST(GifRecording, RoundTripIsExact) {
    TempDir dir;
    const std::string path = dir / "run.gif";
    // Text mode, then graphics, then the same graphics pixels under another palette, then an
    // unchanged repeat (which only lengthens the previous image).
    std::vector<Frame> frames = {
        makeFrame(720, 400, 1, 0),
        makeFrame(320, 200, 2, kVgaPeriodNs),
        makeFrame(320, 200, 2, 2 * kVgaPeriodNs),
        makeFrame(320, 200, 2, 3 * kVgaPeriodNs),
    };
    for (int i = 0; i < 256; ++i) frames[2].palette[i] = frames[1].palette[255 - i];
    frames[3].palette = frames[2].palette;
    const int64_t endNs = 4 * kVgaPeriodNs;
    const std::vector<size_t> distinct = {0, 1, 2};  // the frames the GIF must show
    const std::vector<int64_t> ends = {kVgaPeriodNs, 2 * kVgaPeriodNs, endNs};

    {
        auto recorder = Recorder::create(path);
        for (size_t i = 0; i < frames.size(); ++i) {
            int64_t next = i + 1 < frames.size() ? frames[i + 1].timeNs : endNs;
            EXPECT_TRUE(recorder->wantsFrame(frames[i].timeNs, next));
            recorder->present(frames[i]);
        }
        recorder->finish();
    }
    ASSERT_EQ(dir.entries(), std::vector<std::string>{"run.gif"});

    int width = 0, height = 0;
    std::vector<GifImage> images = readGif(path, width, height);
    ASSERT_EQ(width, recording::kGifWidth);
    ASSERT_EQ(height, recording::kGifHeight);
    ASSERT_EQ(images.size(), distinct.size());
    int64_t totalCs = 0;
    for (size_t k = 0; k < images.size(); ++k) {
        SCOPED_TRACE(k);
        const Frame& f = frames[distinct[k]];
        size_t mismatches = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                Rgb expected =
                    f.at(nearestSource(x, f.width, width), nearestSource(y, f.height, height));
                mismatches += !(images[k].screen[static_cast<size_t>(y) * width + x] == expected);
            }
        }
        EXPECT_EQ(mismatches, 0u);
        totalCs += images[k].delayCs;
        EXPECT_EQ(totalCs, (ends[k] + 5'000'000) / 10'000'000);
    }
}

// ---- Video through ffmpeg ----------------------------------------------------------------

// Decodes a video to raw RGB frames with ffmpeg.
std::vector<std::vector<uint8_t>> decodeVideo(const std::string& path) {
    std::string command = "ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt rgb24 -";
    FILE* in = ::popen(command.c_str(), "r");
    std::vector<std::vector<uint8_t>> frames;
    const size_t frameBytes = size_t{recording::kVideoWidth} * recording::kVideoHeight * 3;
    std::vector<uint8_t> buffer(frameBytes);
    while (std::fread(buffer.data(), 1, frameBytes, in) == frameBytes) frames.push_back(buffer);
    ::pclose(in);
    return frames;
}

TEST(VideoRecording, RoundTripThroughFfmpeg) {
    if (recording::findOnPath("ffmpeg").empty()) GTEST_SKIP() << "no ffmpeg here";
    struct Case {
        const char* name;
        int tolerance;  // per channel: FFV1 keeps RGB exactly, 4:4:4 YUV rounds a little
    };
    for (Case c : {Case{"run.mkv", 0}, Case{"run.mp4", 3}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The third frame comes two periods late: the second fills the slot in between.
        std::vector<Frame> frames = {makeFrame(320, 200, 1, 0),
                                     makeFrame(720, 400, 2, kVgaPeriodNs),
                                     makeFrame(320, 200, 3, 3 * kVgaPeriodNs)};
        const std::vector<size_t> expectedOrder = {0, 1, 1, 2};
        {
            auto recorder = Recorder::create(dir / c.name);
            for (const Frame& f : frames) {
                recorder->wantsFrame(f.timeNs, f.timeNs + kVgaPeriodNs);
                recorder->present(f);
            }
            recorder->finish();
        }
        ASSERT_EQ(dir.entries(), std::vector<std::string>{c.name});
        auto decoded = decodeVideo(dir / c.name);
        ASSERT_EQ(decoded.size(), expectedOrder.size());
        for (size_t k = 0; k < decoded.size(); ++k) {
            const Frame& f = frames[expectedOrder[k]];
            int worst = 0;
            for (int y = 0; y < recording::kVideoHeight; y += 7) {
                for (int x = 0; x < recording::kVideoWidth; x += 5) {
                    Rgb e = f.at(nearestSource(x, f.width, recording::kVideoWidth),
                                 nearestSource(y, f.height, recording::kVideoHeight));
                    const uint8_t* p =
                        decoded[k].data() +
                        (size_t{static_cast<size_t>(y)} * recording::kVideoWidth + x) * 3;
                    worst = std::max(
                        {worst, std::abs(p[0] - e.r), std::abs(p[1] - e.g), std::abs(p[2] - e.b)});
                }
            }
            EXPECT_LE(worst, c.tolerance) << "frame " << k;
        }
    }
}

// ---- PNG -----------------------------------------------------------------------------------

TEST(FramePng, RoundTripIsExact) {
    TempDir dir;
    for (auto [w, h] :
         {std::pair{320, 200}, std::pair{720, 400}, std::pair{640, 480}, std::pair{720, 348}}) {
        Frame f = makeFrame(w, h, w, 0);
        const std::string path =
            dir / ("shot" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        writeFramePng(f, path);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
        image.format = PNG_FORMAT_RGB;
        ASSERT_EQ(image.width, static_cast<unsigned>(w));
        ASSERT_EQ(image.height, static_cast<unsigned>(h));
        std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
        size_t mismatches = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                mismatches += !(Rgb{p[0], p[1], p[2]} == f.at(x, y));
            }
        }
        EXPECT_EQ(mismatches, 0u);
    }
    EXPECT_EQ(dir.entries().size(), 4u);  // no temporary files left
}

// ---- What a path names ---------------------------------------------------------------------

// The bytes waiting in a FIFO's read end, without blocking.
std::string drain(int fd) {
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    return got;
}

// Screenshots and recordings go where their path leads: through a link to its target (the
// link stays), into a FIFO in place, and under the longest names a directory takes.
TEST(OutputPaths, WritersKeepWhatThePathNames) {
    struct Writer {
        std::string extension;
        std::string magic;  // how the file begins
        std::function<void(const std::string&)> write;
    };
    const auto record = [](const std::string& path) {
        auto recorder = Recorder::create(path);
        recorder->present(makeFrame(320, 200, 0, 0));
        recorder->present(makeFrame(320, 200, 1, kVgaPeriodNs));
        recorder->finish();
    };
    std::vector<Writer> writers = {
        {".png", "\x89PNG",
         [](const std::string& p) { writeFramePng(makeFrame(320, 200, 0, 0), p); }},
        {".gif", "GIF89a", record},
    };
    if (!recording::findOnPath("ffmpeg").empty())
        writers.push_back({".mkv", "\x1a\x45\xdf\xa3", record});
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.extension);
        {
            TempDir dir;
            const std::string target = dir / ("target" + w.extension);
            std::FILE* old = std::fopen(target.c_str(), "w");
            std::fputs("old", old);
            std::fclose(old);
            const std::string link = dir / ("out" + w.extension);
            fs::create_symlink("target" + w.extension, link);
            w.write(link);
            EXPECT_TRUE(fs::is_symlink(link));
            std::FILE* in = std::fopen(target.c_str(), "rb");
            std::string start(w.magic.size(), '\0');
            EXPECT_EQ(std::fread(start.data(), 1, start.size(), in), start.size());
            std::fclose(in);
            EXPECT_EQ(start, w.magic);
            EXPECT_EQ(dir.entries().size(), 2u);
        }
        {
            TempDir dir;
            const std::string name = std::string(250 - w.extension.size(), 'n') + w.extension;
            w.write(dir / name);
            EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
        }
        if (w.extension != ".mkv") {  // a video is too large to wait whole in a pipe
            TempDir dir;
            const std::string fifo = dir / ("out" + w.extension);
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ::fcntl(reader, F_SETPIPE_SZ, 1 << 20);
            w.write(fifo);
            EXPECT_TRUE(fs::is_fifo(fifo));
            EXPECT_EQ(drain(reader).substr(0, w.magic.size()), w.magic);
            ::close(reader);
        }
    }
}

// ---- Errors ------------------------------------------------------------------------------

// Runs `action` expecting a runtime_error whose message contains every one of `words`.
template <typename F>
void expectError(F action, std::initializer_list<std::string> words) {
    try {
        action();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        std::string message = e.what();
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        for (const std::string& w : words) EXPECT_NE(message.find(w), std::string::npos) << message;
    }
}

TEST(RecordingErrors, BadPathsFailUpFrontAndLeaveNothing) {
    TempDir dir;
    fs::create_directory(dir / "sub");
    {
        std::FILE* f = std::fopen((dir / "plain").c_str(), "w");
        std::fclose(f);
    }
    const Frame frame = makeFrame(320, 200, 0, 0);
    struct Case {
        std::string path;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {dir / "run.avi", {"run.avi", "unknown recording format", ".gif", ".mp4"}},
        {dir / "noext", {"unknown recording format", ".gif"}},
        {dir / "missing/run.gif", {"cannot write", "missing/run.gif", "no such directory"}},
        {dir / "plain/run.gif", {"cannot write", "plain/run.gif"}},
        {dir / "sub", {"unknown recording format"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            Recorder::create(c.path);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            for (const std::string& w : c.words) {
                EXPECT_NE(std::string(e.what()).find(w), std::string::npos) << e.what();
            }
        }
    }
    expectError([&] { writeFramePng(frame, dir / "missing/x.png"); }, {"cannot write", "x.png"});
    expectError([&] { writeFramePng(frame, dir / "plain/x.png"); }, {"cannot write", "x.png"});
    expectError([&] { writeFramePng(frame, dir / "sub"); }, {"cannot write", "directory"});
    std::vector<std::string> left = dir.entries();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"plain", "sub"}));
}

TEST(RecordingErrors, NoFfmpegMeansGifStillWorks) {
    TempDir dir;
    std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    fs::create_directory(dir / "empty");
    ::setenv("PATH", (dir / "empty").c_str(), 1);
    for (const char* name : {"run.mp4", "run.mkv", "run.webm"}) {
        expectError([&] { Recorder::create(dir / name); }, {"ffmpeg", name, ".gif still works"});
    }
    EXPECT_NO_THROW(Recorder::create(dir / "run.gif"));
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"empty"});
}

TEST(RecordingErrors, UnfinishedOrEmptyRecordingLeavesNoFile) {
    TempDir dir;
    std::vector<std::string> names = {"a.gif"};
    if (!recording::findOnPath("ffmpeg").empty()) names.push_back("a.mkv");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        {
            auto recorder = Recorder::create(dir / name);
            recorder->present(makeFrame(320, 200, 0, 0));
            recorder->present(makeFrame(320, 200, 1, kVgaPeriodNs));
        }  // destroyed without finish()
        EXPECT_TRUE(dir.entries().empty());
        auto empty = Recorder::create(dir / name);
        expectError([&] { empty->finish(); }, {"cannot write", name, "nothing was recorded"});
        EXPECT_TRUE(dir.entries().empty());
    }
}

}  // namespace
}  // namespace pc
