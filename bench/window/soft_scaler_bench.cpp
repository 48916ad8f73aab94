// CPU cost of drawing one frame with the software scaler, for the sizes a window meets.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "window/soft_scaler.h"

namespace {

void drawFrame(benchmark::State& state) {
    const int srcW = static_cast<int>(state.range(0)), srcH = static_cast<int>(state.range(1));
    const int dstW = static_cast<int>(state.range(2)), dstH = static_cast<int>(state.range(3));
    const bool smooth = state.range(4) != 0;
    std::vector<uint8_t> indexes(static_cast<size_t>(srcW) * srcH);
    for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = static_cast<uint8_t>(i * 7 + i / 320);
    uint32_t colors[256];
    for (int i = 0; i < 256; ++i) colors[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010307);
    std::vector<uint32_t> out(static_cast<size_t>(dstW) * dstH);
    pc::window::SoftScaler scaler;
    scaler.configure(srcW, srcH, dstW, dstH, smooth);
    for (auto _ : state) {
        scaler.draw(indexes.data(), colors, out.data(), dstW * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(drawFrame)
    ->Args({320, 200, 640, 480, 1})    // mode 13h, 640x480 window, sharp bilinear
    ->Args({320, 200, 640, 400, 0})    // whole pixels
    ->Args({320, 200, 1440, 1080, 1})  // full HD screen
    ->Args({720, 400, 1440, 1080, 1})  // text mode, full HD screen
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
