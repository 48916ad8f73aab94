// Screenshots and recordings as files: exact PNG round trips, what a path names (links, FIFOs,
// long names), and the errors a person meets with a bad path, a missing or failing ffmpeg, or
// a recording that never finished.

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/image_io.h"
#include "recording_support.h"

namespace pc::recording_test {
namespace {

TEST(FramePng, RoundTripIsExact) {
    TempDir dir;
    for (auto [w, h] :
         {std::pair{320, 200}, std::pair{720, 400}, std::pair{640, 480}, std::pair{720, 348}}) {
        Frame f = patternFrame(w, h, w, 0);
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

// The bytes waiting in a FIFO's read end, without blocking.
std::string drain(int fd) {
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    return got;
}

Timeline twoFrames() {
    Timeline line;
    line.frames = {patternFrame(320, 200, 0, 0), patternFrame(320, 200, 1, kVgaPeriodNs)};
    line.endNs = 2 * kVgaPeriodNs;
    return line;
}

// Screenshots and recordings go where their path leads: through a link to its target (the
// link stays), into a FIFO in place, and under the longest names a directory takes.
TEST(OutputPaths, WritersKeepWhatThePathNames) {
    struct Writer {
        std::string extension;
        std::string magic;  // how the file begins
        std::function<void(const std::string&)> write;
    };
    const auto recordTwo = [](const std::string& path) { record(twoFrames(), path); };
    std::vector<Writer> writers = {
        {".png", "\x89PNG",
         [](const std::string& p) { writeFramePng(patternFrame(320, 200, 0, 0), p); }},
        {".gif", "GIF89a", recordTwo},
    };
    if (haveFfmpeg()) {
        writers.push_back({".mkv", "\x1a\x45\xdf\xa3", recordTwo});
        writers.push_back({".webm", "\x1a\x45\xdf\xa3", recordTwo});
        writers.push_back({".mp4", std::string("\0\0\0", 3), recordTwo});
    }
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
        {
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

// Runs `action` expecting a runtime_error: one line, containing every one of `words`.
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
    const Frame frame = patternFrame(320, 200, 0, 0);
    struct Case {
        std::string path;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {dir / "line.avi", {"line.avi", "unknown recording format", ".gif", ".mp4"}},
        {dir / "noext", {"unknown recording format", ".gif"}},
        {dir / "missing/line.gif", {"cannot write", "missing/line.gif", "no such directory"}},
        {dir / "plain/line.gif", {"cannot write", "plain/line.gif"}},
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

// Puts `dir` alone on PATH for the scope.
class OnlyOnPath {
  public:
    explicit OnlyOnPath(const std::string& dir)
        : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        ::setenv("PATH", dir.c_str(), 1);
    }
    ~OnlyOnPath() { ::setenv("PATH", saved_.c_str(), 1); }

  private:
    std::string saved_;
};

TEST(RecordingErrors, NoFfmpegMeansGifStillWorks) {
    TempDir dir;
    fs::create_directory(dir / "empty");
    OnlyOnPath path(dir / "empty");
    for (const char* name : {"line.mp4", "line.mkv", "line.webm"}) {
        expectError([&] { Recorder::create(dir / name); }, {"ffmpeg", name, ".gif still works"});
    }
    EXPECT_NO_THROW(Recorder::create(dir / "line.gif"));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"empty"});
}

// An ffmpeg that cannot encode: the run learns why, in one line, and no file is left.
TEST(RecordingErrors, AFailingFfmpegIsNamedAndLeavesNothing) {
    TempDir dir;
    fs::create_directory(dir / "bin");
    {
        std::FILE* script = std::fopen((dir / "bin/ffmpeg").c_str(), "w");
        std::fputs("#!/bin/sh\necho \"Unknown encoder 'libx264'\" >&2\nexit 1\n", script);
        std::fclose(script);
        ::chmod((dir / "bin/ffmpeg").c_str(), 0755);
    }
    OnlyOnPath path(dir / "bin");
    for (const char* name : {"line.mp4", "line.mkv", "line.webm"}) {
        SCOPED_TRACE(name);
        Timeline line;
        addBand(line, 30, kVgaPeriodNs, 0);
        line.endNs = 30 * kVgaPeriodNs;
        expectError([&] { record(line, dir / name); },
                    {name, "Unknown encoder 'libx264'", ".gif still works"});
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"bin"});
    }
}

TEST(RecordingErrors, UnfinishedOrEmptyRecordingLeavesNoFile) {
    TempDir dir;
    std::vector<std::string> names = {"a.gif"};
    if (haveFfmpeg()) names.insert(names.end(), {"a.mkv", "a.mp4", "a.webm"});
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        {
            auto recorder = Recorder::create(dir / name);
            for (const Frame& f : twoFrames().frames) recorder->present(f);
        }  // destroyed without finish()
        EXPECT_TRUE(dir.entries().empty());
        auto empty = Recorder::create(dir / name);
        expectError([&] { empty->finish(); }, {"cannot write", name, "nothing was recorded"});
        EXPECT_TRUE(dir.entries().empty());
    }
}

}  // namespace
}  // namespace pc::recording_test
