// Host CPU cost of the window front-end, in a 640x480 picture area. Two modes:
//  - by default a synthetic mode-13h program presenting 70.086 frames a virtual second, each
//    different all over, paced to the wall clock;
//  - with --program scroller, the scroller program itself run through the launcher as a
//    person would run it; the first second (window opening, the program starting) is left
//    out of the measure.
// Prints the process CPU time as a share of one core over the wall time. Run it on a display
// (or under `xvfb-run -a -s "-screen 0 1024x768x24"`):
//
//   window_bench [--program scroller] [--seconds N] [--square] [--integer]
//                [--cpu | --renderer] [--width W --height H]

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/frontend.h"
#include "window/window_frontend.h"
#ifdef WINDOW_BENCH_SCROLLER
#include "host/launcher/launcher.h"
#include "scroller/scroller.h"
#endif

namespace {

constexpr pc::Nanos kPeriodNs = 14'268'123;  // 70.086 Hz

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One second of frames: a diagonal pattern scrolling a pixel a frame under a palette whose
// colours rotate, so that every frame differs from the one before.
std::vector<pc::Frame> makeFrames() {
    std::vector<pc::Frame> frames(70);
    for (int k = 0; k < 70; ++k) {
        pc::Frame& f = frames[k];
        f.width = 320;
        f.height = 200;
        f.pixels.resize(320 * 200);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) f.pixels[y * 320 + x] = static_cast<uint8_t>(x + y + k);
        }
        for (int i = 0; i < 256; ++i) {
            int j = (i + k * 3) & 255;
            f.palette[i] = {pc::dacTo8Bit(static_cast<uint8_t>(j >> 2)),
                            pc::dacTo8Bit(static_cast<uint8_t>(63 - (j >> 2))),
                            pc::dacTo8Bit(static_cast<uint8_t>((j * 5) & 63))};
        }
    }
    return frames;
}

class NoKeys : public pc::KeySink {
  public:
    void keyDown(pc::ScanKey) override {}
    void keyUp(pc::ScanKey) override {}
};

void report(const pc::WindowOptions& options, const char* what, double wall, double cpu) {
    std::printf("window_bench: %s in %dx%d%s%s\n", what, options.width, options.height,
                options.squarePixels ? ", square pixels" : "",
                options.integerScaling ? ", integer scaling" : "");
    std::printf("window_bench: wall %.3f s, cpu %.3f s = %.2f %% of one core\n", wall, cpu,
                100.0 * cpu / wall);
}

#ifdef WINDOW_BENCH_SCROLLER
// The moment of a poll: process CPU time and wall clock.
struct Sample {
    double cpu = 0;
    std::chrono::steady_clock::time_point wall;
};

constexpr int kSettlePolls = 70;  // about a second of frames

// The window as the launcher sees it, noting the time at the poll that ends the settling and
// at every poll after it.
class MeasuredWindow : public pc::InteractiveFrontend {
  public:
    MeasuredWindow(std::unique_ptr<pc::WindowFrontend> window, std::optional<Sample>& settled,
                   Sample& last)
        : window_(std::move(window)), settled_(settled), last_(last) {}
    bool wantsFrame(int64_t frameTimeNs, int64_t nextFrameTimeNs) override {
        return window_->wantsFrame(frameTimeNs, nextFrameTimeNs);
    }
    void present(const pc::Frame& frame) override { window_->present(frame); }
    void displayTouched() override { window_->displayTouched(); }
    void poll(pc::Machine& machine) override {
        window_->poll(machine);
        if (++polls_ < kSettlePolls) return;
        last_ = {cpuSeconds(), std::chrono::steady_clock::now()};
        if (!settled_) settled_ = last_;
    }

  private:
    std::unique_ptr<pc::WindowFrontend> window_;
    std::optional<Sample>& settled_;
    Sample& last_;
    int polls_ = 0;
};

int runScroller(const pc::WindowOptions& options, double seconds) {
    std::optional<Sample> settled;
    Sample last;
    const pc::WindowSupport support{
        [] { return pc::WindowFrontend::displayAvailable(); },
        [&](const pc::HostOptions&,
            const std::string& name) -> std::unique_ptr<pc::InteractiveFrontend> {
            pc::WindowOptions named = options;
            named.programName = name;
            return std::make_unique<MeasuredWindow>(pc::makeWindowFrontend(named), settled, last);
        }};
    const pc::ProgramInfo program{
        "scroller", [](pc::Machine& m) { scroller::run(m, scroller::builtInBlocks()); }};
    const std::vector<std::string> args = {"--stop-after", std::to_string(seconds + 1),
                                           "--final-screen", "none"};
    std::ostringstream out, err;
    const int status = pc::launch(program, args, &support, out, err, false);
    if (status != pc::kExitStopped || !settled) {
        std::fprintf(stderr, "window_bench: scroller ended with %d before the measure: %s\n",
                     status, err.str().c_str());
        return 1;
    }
    report(options, "scroller", std::chrono::duration<double>(last.wall - settled->wall).count(),
           last.cpu - settled->cpu);
    return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    [[maybe_unused]] bool scrollerRun = false;
    pc::WindowOptions options;
    options.programName = "window_bench";
    options.width = 640;
    options.height = 480;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (a == "--square") {
            options.squarePixels = true;
        } else if (a == "--integer") {
            options.integerScaling = true;
        } else if (a == "--cpu") {
            options.drawing = pc::WindowOptions::Drawing::Cpu;
        } else if (a == "--renderer") {
            options.drawing = pc::WindowOptions::Drawing::Renderer;
        } else if (a == "--width" && i + 1 < argc) {
            options.width = std::atoi(argv[++i]);
        } else if (a == "--height" && i + 1 < argc) {
            options.height = std::atoi(argv[++i]);
#ifdef WINDOW_BENCH_SCROLLER
        } else if (a == "--program" && i + 1 < argc && std::string(argv[i + 1]) == "scroller") {
            ++i;
            scrollerRun = true;
#endif
        } else {
            std::fprintf(stderr,
                         "usage: window_bench [--program scroller] [--seconds N] [--square] "
                         "[--integer] [--cpu | --renderer] [--width W --height H]\n");
            return 2;
        }
    }
    if (!(seconds > 0) || options.width <= 0 || options.height <= 0) {
        std::fprintf(stderr, "window_bench: --seconds, --width and --height must be positive\n");
        return 2;
    }
    if (!pc::WindowFrontend::displayAvailable()) {
        std::fprintf(stderr, "window_bench: no display to open a window on\n");
        return 1;
    }
#ifdef WINDOW_BENCH_SCROLLER
    if (scrollerRun) return runScroller(options, seconds);
#endif

    const std::vector<pc::Frame> frames = makeFrames();
    auto window = pc::makeWindowFrontend(options);
    window->displayTouched();
    NoKeys keys;
    // Let the window settle before measuring.
    pc::Nanos now = 0;
    uint64_t k = 0;
    auto step = [&](uint64_t& drawn) {
        pc::Frame f = frames[k % frames.size()];
        f.timeNs = now;
        f.number = k;
        if (window->wantsFrame(now, now + kPeriodNs)) {
            window->present(f);
            ++drawn;
        }
        window->pollHost(now, keys);
        now += kPeriodNs;
        ++k;
    };
    uint64_t ignored = 0;
    for (int i = 0; i < 35; ++i) step(ignored);

    const uint64_t total = static_cast<uint64_t>(seconds * 1e9 / kPeriodNs);
    uint64_t drawn = 0;
    double cpu0 = cpuSeconds();
    auto wall0 = std::chrono::steady_clock::now();
    for (uint64_t i = 0; i < total; ++i) step(drawn);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    double cpu = cpuSeconds() - cpu0;

    const std::string what =
        std::to_string(total) + " frames (" + std::to_string(drawn) + " drawn) of 320x200";
    report(options, what.c_str(), wall, cpu);
    return 0;
}
