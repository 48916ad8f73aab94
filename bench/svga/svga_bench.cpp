// How fast a 640x480 picture with 256 colours goes through a super VGA chipset's 64 KiB banks:
// the mode set, every line written through the window with the chipset's own bank switches
// (reprogrammed only when the bank changes, byte by byte on the lines that cross a bank), and
// one rendered frame of the result.

#include <benchmark/benchmark.h>

#include <array>

#include "core/machine.h"
#include "host/frame.h"
#include "selfview/bank_select.h"
#include "video/display_adapter.h"

namespace {

struct Chipset {
    pc::AdapterKind kind;
    selfview::DisplayKind display;
    uint8_t mode;
};
constexpr std::array<Chipset, 4> kChipsets = {{
    {pc::AdapterKind::Paradise, selfview::DisplayKind::Paradise, 0x5F},
    {pc::AdapterKind::Ati, selfview::DisplayKind::Ati, 0x62},
    {pc::AdapterKind::Trident, selfview::DisplayKind::Trident, 0x5D},
    {pc::AdapterKind::Tseng, selfview::DisplayKind::Tseng, 0x2E},
}};
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

void BM_PictureThroughBanks(benchmark::State& state) {
    const Chipset& chipset = kChipsets[static_cast<size_t>(state.range(0))];
    state.SetLabel(std::string(pc::adapterTraits(chipset.kind).name));
    pc::Machine machine(pc::MachineConfig{chipset.kind});
    pc::Frame frame;
    uint64_t checksum = 0;
    for (auto _ : state) {
        pc::Regs r;
        r.ax = chipset.mode;
        machine.interrupt(0x10, r);
        selfview::BankSelector banks(machine, chipset.display);
        banks.readAtiExtendedPort();
        pc::Memory& memory = machine.memory();
        for (uint32_t y = 0; y < kHeight; ++y) {
            const uint32_t lineStart = y * kWidth;
            banks.selectBank(static_cast<uint16_t>(lineStart >> 16));
            for (uint32_t x = 0; x < kWidth; ++x) {
                const uint32_t address = lineStart + x;
                if ((address & 0xFFFF) == 0) banks.selectBank(static_cast<uint16_t>(address >> 16));
                memory.write8(0xA0000 + (address & 0xFFFF), static_cast<uint8_t>(x ^ y));
            }
        }
        machine.display().render(frame);
        checksum += frame.pixels[kWidth * kHeight - 1];
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["pictures_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PictureThroughBanks)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
