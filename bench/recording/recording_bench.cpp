// How fast scroller's show records, headless: a minute of virtual time from the program's start,
// every frame recorded to a file in a temporary directory, in virtual seconds per wall second
// (the time to complete the file included). Targets, in virtual seconds per wall second:
//
//   none   the show with every frame rendered and dropped: what recording adds to
//   .gif   at least 100
//   .mp4   at least 2
//   .mkv   at least 20
//   .webm  at least 20 (lossless VP9 may fall short: the figure is reported as measured)
//
// file_MB is the size of the minute's recording. virtual_s_per_cpu_s counts the processor time
// of every thread and of ffmpeg together, as if all ran on one core: on a busy machine it shows
// what the work costs when the wall clock cannot.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/machine.h"
#include "dos/dos.h"
#include "host/frontend.h"
#include "host/recording/formats.h"
#include "host/recording/recorder.h"
#include "scroller/scroller.h"

namespace {

namespace fs = std::filesystem;

constexpr pc::Nanos kShowNs = 60 * pc::kNsPerSecond;

// Renders every frame and keeps none: the show's own cost with rendering.
class DroppingSink : public pc::FrameSink {
  public:
    bool wantsFrame(int64_t, int64_t) override { return true; }
    void present(const pc::Frame&) override {}
};

// A directory of its own under the system's temporary directory, removed at the end.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "recording-bench-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

// Runs the show for a minute with `sink` receiving every frame; returns the virtual time run.
pc::Nanos runShow(pc::FrameSink& sink, const scroller::Blocks& blocks) {
    pc::Machine machine;
    machine.setFrameSink(&sink);
    machine.dos().createProcess("");
    const pc::Nanos start = machine.now();
    machine.setDeadline(start + kShowNs);
    try {
        scroller::run(machine, blocks);
    } catch (const pc::RunStopped&) {
    }
    return machine.now() - start;
}

// Processor seconds used so far by this process's threads and its finished children.
double cpuSeconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        ::getrusage(who, &usage);
        total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

void reportRate(benchmark::State& state, pc::Nanos virtualNs, double cpu) {
    const double virtualSeconds = static_cast<double>(virtualNs) / pc::kNsPerSecond;
    state.counters["virtual_s_per_wall_s"] =
        benchmark::Counter(virtualSeconds, benchmark::Counter::kIsRate);
    state.counters["virtual_s_per_cpu_s"] = virtualSeconds / cpu;
}

void BM_ScrollerRenderOnly(benchmark::State& state) {
    const scroller::Blocks blocks = scroller::builtInBlocks();
    pc::Nanos virtualNs = 0;
    const double cpuBefore = cpuSeconds();
    for (auto _ : state) {
        DroppingSink sink;
        virtualNs += runShow(sink, blocks);
    }
    reportRate(state, virtualNs, cpuSeconds() - cpuBefore);
}
BENCHMARK(BM_ScrollerRenderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollerRecording(benchmark::State& state, const std::string& extension) {
    if (extension != ".gif" && pc::recording::findOnPath("ffmpeg").empty()) {
        state.SkipWithError("ffmpeg is not installed: only .gif can be measured");
        return;
    }
    const scroller::Blocks blocks = scroller::builtInBlocks();
    TempDir dir;
    const fs::path path = dir / ("scroller" + extension);
    pc::Nanos virtualNs = 0;
    double bytes = 0;
    const double cpuBefore = cpuSeconds();
    for (auto _ : state) {
        auto recorder = pc::Recorder::create(path.string());
        virtualNs += runShow(*recorder, blocks);
        recorder->finish();
        bytes = static_cast<double>(fs::file_size(path));
    }
    reportRate(state, virtualNs, cpuSeconds() - cpuBefore);
    state.counters["file_MB"] = bytes / 1e6;
}
BENCHMARK_CAPTURE(BM_ScrollerRecording, gif, std::string(".gif"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ScrollerRecording, mp4, std::string(".mp4"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ScrollerRecording, mkv, std::string(".mkv"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ScrollerRecording, webm, std::string(".webm"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
