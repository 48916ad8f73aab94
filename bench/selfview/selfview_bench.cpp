// How fast selfview draws its built-in picture on each display that shows it, and runs from
// start to exit with a one-second timed wait, in virtual seconds per wall second.

#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "core/machine.h"
#include "dos/dos.h"
#include "selfview/container.h"
#include "selfview/display.h"
#include "selfview/selfview.h"
#include "selfview_blocks.h"

namespace {

struct Shown {
    pc::AdapterKind card;
    selfview::DisplayKind display;
};
constexpr std::array<Shown, 5> kDisplays = {{
    {pc::AdapterKind::Vga, selfview::DisplayKind::Vga},
    {pc::AdapterKind::Paradise, selfview::DisplayKind::Paradise},
    {pc::AdapterKind::Ati, selfview::DisplayKind::Ati},
    {pc::AdapterKind::Trident, selfview::DisplayKind::Trident},
    {pc::AdapterKind::Tseng, selfview::DisplayKind::Tseng},
}};

// Sets the display up and decodes every line of the built-in picture into it.
void BM_DecodeBuiltInPicture(benchmark::State& state) {
    const Shown& shown = kDisplays[static_cast<size_t>(state.range(0))];
    state.SetLabel(std::string(pc::adapterTraits(shown.card).name));
    const auto& container = selfview::blocks::container;
    const selfview::PictureHeader header = selfview::readPictureHeader(container);
    pc::Machine m(pc::MachineConfig{shown.card});
    const pc::FarPtr base = m.dos().load(container);
    const uint16_t streamStart =
        selfview::roundedStreamOffset(static_cast<uint16_t>(header.streamOffset));
    int64_t virtualNs = 0;
    for (auto _ : state) {
        const pc::Nanos before = m.now();
        selfview::Display display(m, shown.display, header,
                                  pc::FarPtr{base.segment, selfview::kPaletteOffset});
        display.setUp();
        selfview::drawPicture(display, header, pc::FarPtr{base.segment, streamStart});
        virtualNs += m.now() - before;
    }
    state.counters["virtual_s_per_wall_s"] = benchmark::Counter(
        static_cast<double>(virtualNs) / pc::kNsPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeBuiltInPicture)
    ->DenseRange(0, kDisplays.size() - 1)
    ->Unit(benchmark::kMicrosecond);

void BM_RunWithOneSecondWait(benchmark::State& state) {
    int64_t virtualNs = 0;
    for (auto _ : state) {
        pc::Machine m;
        m.dos().createProcess("/W01");
        try {
            selfview::run(m, selfview::blocks::container);
        } catch (const pc::ProgramExit&) {
        }
        virtualNs += m.now();
    }
    state.counters["virtual_s_per_wall_s"] = benchmark::Counter(
        static_cast<double>(virtualNs) / pc::kNsPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunWithOneSecondWait)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
