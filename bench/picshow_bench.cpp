// How fast picshow runs headless from start to exit, in virtual seconds per wall second.

#include <benchmark/benchmark.h>

#include "core/machine.h"
#include "devices/keyboard.h"
#include "dos/dos.h"
#include "picshow/picshow.h"

namespace {

void BM_PicshowStartToExit(benchmark::State& state) {
    const picshow::Blocks blocks = picshow::builtInBlocks();
    int64_t virtualNs = 0;
    for (auto _ : state) {
        pc::Machine machine;
        machine.dos().createProcess("");
        // The key comes one second in, while the picture is shown.
        machine.events().schedule(1 * pc::kNsPerSecond, [&machine] {
            machine.keyboard().keyDown(pc::ScanKey{0x39});
            machine.keyboard().keyUp(pc::ScanKey{0x39});
        });
        try {
            picshow::run(machine, blocks);
        } catch (const pc::ProgramExit&) {
        }
        virtualNs += machine.now();
    }
    state.counters["virtual_s_per_wall_s"] = benchmark::Counter(
        static_cast<double>(virtualNs) / pc::kNsPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PicshowStartToExit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
