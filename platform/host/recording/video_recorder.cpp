// Video recordings through an installed ffmpeg: frames are stretched to 1440x1080 (4:3 with
// square pixels) by pixel replication and sent as raw RGB over a socket to ffmpeg's standard
// input, at the constant frame rate of the machine's retrace.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/recording/formats.h"
#include "host/recording/timing.h"

extern char** environ;

namespace pc::recording {

std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

namespace {

// Encoder settings per container: all exact or as close as the codec allows, and quick
// rather than small (lossless output of replicated pixels compresses well anyway).
std::vector<std::string> codecArguments(const std::string& extension) {
    if (extension == ".mkv") {  // FFV1 keeps the RGB exactly
        return {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-f", "matroska"};
    }
    if (extension == ".webm") {  // small but slow to encode: for offline runs
        return {"-c:v", "libvpx-vp9", "-lossless", "1",  "-row-mt",
                "1",    "-pix_fmt",   "yuv444p",   "-f", "webm"};
    }
    return {"-c:v",     "libx264", "-preset",   "ultrafast",  "-qp", "0",
            "-pix_fmt", "yuv444p", "-movflags", "+faststart", "-f",  "mp4"};
}

class VideoRecorder final : public Recorder {
  public:
    VideoRecorder(const std::string& path, const std::string& extension, std::string ffmpeg)
        : Recorder(path), extension_(extension), ffmpeg_(std::move(ffmpeg)) {
        // ffmpeg writes the temporary file itself; a FIFO or a device it writes as its
        // standard output.
        if (file_.inPlace()) {
            output_ = file_.takeFd();
        } else {
            ::close(file_.takeFd());
        }
    }

    ~VideoRecorder() override {
        stopEncoder(true);
        if (output_ >= 0) ::close(output_);
    }

  protected:
    void record(const Frame& frame, int64_t endNs) override {
        if (encoder_ < 0) start(frame, endNs - frame.timeNs);
        int64_t slot = videoSlot(originNs_, frame.timeNs, periodNs_);
        if (hasPrevious_) emit(previous_, slot - slotsWritten_);
        scaleIndexes(frame, kVideoWidth, kVideoHeight, indexes_);
        previous_.resize(indexes_.size() * 3);
        uint8_t* out = previous_.data();
        for (uint8_t index : indexes_) {
            const Rgb& c = frame.palette[index];
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
        }
        hasPrevious_ = true;
    }

    void complete(int64_t endNs) override {
        int64_t endSlot = videoSlot(originNs_, endNs, periodNs_);
        emit(previous_, std::max<int64_t>(1, endSlot - slotsWritten_));
        int status = stopEncoder(false);
        if (status != 0) {
            file_.fail("ffmpeg failed (exit status " + std::to_string(status) +
                       "); recording to .gif still works");
        }
        file_.commit();
    }

  private:
    void start(const Frame& frame, int64_t periodNs) {
        originNs_ = frame.timeNs;
        periodNs_ = periodNs > 0 ? periodNs : kDefaultFramePeriodNs;
        Rational rate = frameRate(periodNs_);
        std::vector<std::string> args = {
            ffmpeg_,
            "-hide_banner",
            "-nostdin",
            "-loglevel",
            "error",
            "-f",
            "rawvideo",
            "-pixel_format",
            "rgb24",
            "-video_size",
            std::to_string(kVideoWidth) + "x" + std::to_string(kVideoHeight),
            "-framerate",
            std::to_string(rate.num) + "/" + std::to_string(rate.den),
            "-i",
            "pipe:0",
            "-aspect",
            "4:3"};
        for (auto& a : codecArguments(extension_)) args.push_back(a);
        args.push_back("-y");
        args.push_back(output_ >= 0 ? std::string("pipe:1") : file_.tempPath());

        // A socket rather than a pipe: writes to it can refuse SIGPIPE when ffmpeg dies.
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            file_.fail(std::string("cannot start ffmpeg: ") + std::strerror(errno));
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDIN_FILENO);
        if (output_ >= 0) {
            posix_spawn_file_actions_adddup2(&actions, output_, STDOUT_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = ::posix_spawn(&pid_, ffmpeg_.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (output_ >= 0) {  // ffmpeg holds it now: its reader sees the end when ffmpeg ends
            ::close(output_);
            output_ = -1;
        }
        if (rc != 0) {
            ::close(fds[0]);
            pid_ = -1;
            file_.fail("cannot start " + ffmpeg_ + ": " + std::strerror(rc) +
                       "; recording to .gif still works");
        }
        encoder_ = fds[0];
    }

    void emit(const std::vector<uint8_t>& rgb, int64_t times) {
        for (int64_t i = 0; i < times; ++i) {
            const uint8_t* data = rgb.data();
            size_t left = rgb.size();
            while (left > 0) {
                ssize_t n = ::send(encoder_, data, left, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    file_.fail("ffmpeg stopped taking frames (" +
                               std::string(std::strerror(errno)) +
                               "); recording to .gif still works");
                }
                data += n;
                left -= static_cast<size_t>(n);
            }
            ++slotsWritten_;
        }
    }

    // Ends ffmpeg: on `abort` at once, otherwise by closing its input and letting it finish
    // the file. Returns its exit status (or -1 when it did not exit normally).
    int stopEncoder(bool abort) {
        if (encoder_ >= 0) {
            ::close(encoder_);
            encoder_ = -1;
        }
        if (pid_ <= 0) return 0;
        if (abort) ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string extension_;
    std::string ffmpeg_;
    int output_ = -1;  // an in-place target, until ffmpeg takes it
    int encoder_ = -1;
    pid_t pid_ = -1;
    int64_t originNs_ = 0;
    int64_t periodNs_ = kDefaultFramePeriodNs;
    int64_t slotsWritten_ = 0;
    bool hasPrevious_ = false;
    std::vector<uint8_t> indexes_;
    std::vector<uint8_t> previous_;  // the last frame, as RGB, until its duration is known
};

}  // namespace

std::unique_ptr<Recorder> makeVideoRecorder(const std::string& path, const std::string& extension) {
    std::string ffmpeg = findOnPath("ffmpeg");
    if (ffmpeg.empty()) {
        throw std::runtime_error("cannot record to " + path +
                                 ": ffmpeg is not installed (not found on PATH); "
                                 "recording to .gif still works");
    }
    return std::make_unique<VideoRecorder>(path, extension, std::move(ffmpeg));
}

}  // namespace pc::recording
