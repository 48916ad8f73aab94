// How fast starshow runs headless from start to exit, in virtual seconds per wall second, and
// how fast its star loop alone goes.

#include <benchmark/benchmark.h>

#include "core/machine.h"
#include "devices/keyboard.h"
#include "dos/dos.h"
#include "starshow/random_source.h"
#include "starshow/star_layer.h"
#include "starshow/starshow.h"

namespace {

constexpr pc::ScanKey kSpace{0x39};

void tapAt(pc::Machine& machine, pc::Nanos at) {
    machine.events().schedule(at, [&machine] {
        machine.keyboard().keyDown(kSpace);
        machine.keyboard().keyUp(kSpace);
    });
}

// The whole show: stars until a key at 8 s, the prompt until a key at 12 s, then the exit.
void BM_StarshowStartToExit(benchmark::State& state) {
    const starshow::Blocks blocks = starshow::builtInBlocks();
    int64_t virtualNs = 0;
    for (auto _ : state) {
        pc::Machine machine;
        machine.dos().createProcess("");
        tapAt(machine, 8 * pc::kNsPerSecond);
        tapAt(machine, 12 * pc::kNsPerSecond);
        try {
            starshow::run(machine, blocks);
        } catch (const pc::ProgramExit&) {
        }
        virtualNs += machine.now();
    }
    state.counters["virtual_s_per_wall_s"] = benchmark::Counter(
        static_cast<double>(virtualNs) / pc::kNsPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StarshowStartToExit)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pass of the star loop's drawing: three layers of 36 stars through the BIOS pixel calls.
void BM_StepThreeLayers(benchmark::State& state) {
    pc::Machine machine;
    pc::Regs r;
    r.ax = 0x0013;
    machine.interrupt(0x10, r);
    starshow::RandomSource random;
    starshow::StarLayer layers[3];
    for (auto& layer : layers) starshow::initLayer(layer, random);
    for (auto _ : state) {
        starshow::stepLayer(machine, layers[0], 16, 1, random);
        starshow::stepLayer(machine, layers[1], 4, 2, random);
        starshow::stepLayer(machine, layers[2], 2, 3, random);
    }
    state.SetItemsProcessed(state.iterations() * 108);
}
BENCHMARK(BM_StepThreeLayers);

}  // namespace

BENCHMARK_MAIN();
