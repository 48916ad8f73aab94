// Host CPU cost of the window front-end: a synthetic mode-13h program presenting 70.086
// frames a virtual second, paced to the wall clock, in a 640x480 window. Prints the process
// CPU time as a share of one core over the wall time. Run it on a display (or under
// `xvfb-run -a -s "-screen 0 1024x768x24"`):
//
//   window_bench [--seconds N] [--square] [--integer] [--cpu | --renderer]
//                [--width W --height H]

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/frontend.h"
#include "window/window_frontend.h"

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

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5;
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
        } else {
            std::fprintf(stderr,
                         "usage: window_bench [--seconds N] [--square] [--integer] "
                         "[--cpu | --renderer] [--width W --height H]\n");
            return 2;
        }
    }
    if (!pc::WindowFrontend::displayAvailable()) {
        std::fprintf(stderr, "window_bench: no display to open a window on\n");
        return 1;
    }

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

    std::printf("window_bench: %llu frames (%llu drawn) of 320x200 in %dx%d%s%s\n",
                static_cast<unsigned long long>(total), static_cast<unsigned long long>(drawn),
                options.width, options.height, options.squarePixels ? ", square pixels" : "",
                options.integerScaling ? ", integer scaling" : "");
    std::printf("window_bench: wall %.3f s for %.3f virtual s, cpu %.3f s = %.2f %% of one core\n",
                wall, total * kPeriodNs / 1e9, cpu, 100.0 * cpu / wall);
    return 0;
}
