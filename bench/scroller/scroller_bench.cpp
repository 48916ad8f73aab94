// How fast scroller's show runs headless: a minute of virtual time from the program's start,
// in virtual seconds per wall second.

#include <benchmark/benchmark.h>

#include "core/machine.h"
#include "dos/dos.h"
#include "scroller/scroller.h"

namespace {

constexpr pc::Nanos kShowNs = 60 * pc::kNsPerSecond;

void BM_ScrollerOneMinute(benchmark::State& state) {
    const scroller::Blocks blocks = scroller::builtInBlocks();
    int64_t virtualNs = 0;
    for (auto _ : state) {
        pc::Machine machine;
        machine.dos().createProcess("");
        const pc::Nanos start = machine.now();
        machine.setDeadline(start + kShowNs);
        try {
            scroller::run(machine, blocks);
        } catch (const pc::RunStopped&) {
        }
        virtualNs += machine.now() - start;
    }
    state.counters["virtual_s_per_wall_s"] = benchmark::Counter(
        static_cast<double>(virtualNs) / pc::kNsPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScrollerOneMinute)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
