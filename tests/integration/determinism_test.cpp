// Headless runs are deterministic: the same program with the same keys shows the same frames,
// bit for bit, every time.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/machine.h"
#include "devices/keyboard.h"
#include "dos/dos.h"
#include "host/frame.h"
#include "host/frontend.h"
#include "picshow/picshow.h"
#include "scroller/scroller.h"
#include "starshow/starshow.h"
#include "time_limit.h"

namespace {

// Folds every frame into one checksum (FNV-1a over pixels and palette).
class FrameHash : public pc::FrameSink {
  public:
    bool wantsFrame(int64_t, int64_t) override { return true; }
    void present(const pc::Frame& frame) override {
        mix(frame.pixels.data(), frame.pixels.size());
        mix(reinterpret_cast<const uint8_t*>(frame.palette.data()), sizeof frame.palette);
        ++frames;
    }
    uint64_t hash = 1469598103934665603ull;
    uint64_t frames = 0;

  private:
    void mix(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    }
};

struct Program {
    const char* name;
    std::function<void(pc::Machine&)> run;
    std::vector<double> keyTimes;  // seconds; each a Space (scroller: Esc)
    pc::ScanKey key;
};

std::pair<uint64_t, uint64_t> runOnce(const Program& program) {
    pc::Machine machine;
    FrameHash hash;
    machine.setFrameSink(&hash);
    machine.dos().createProcess("");
    for (double t : program.keyTimes) {
        machine.events().schedule(static_cast<pc::Nanos>(t * pc::kNsPerSecond),
                                  [&machine, &program] {
                                      machine.keyboard().keyDown(program.key);
                                      machine.keyboard().keyUp(program.key);
                                  });
    }
    // Each run ends by itself within 12 s; one that waits for ever fails at the limit, named.
    SCOPED_TRACE(program.name);
    const pc::test::TimeLimit limit(machine, 30);
    try {
        program.run(machine);
    } catch (const pc::ProgramExit&) {
    } catch (const pc::RunStopped&) {
    }
    return {hash.hash, hash.frames};
}

TEST(Determinism, SameKeysSameFrames) {
    const Program programs[] = {
        {"picshow",
         [](pc::Machine& m) { picshow::run(m, picshow::builtInBlocks()); },
         {1.5},
         {0x39}},
        {"scroller",
         [](pc::Machine& m) { scroller::run(m, scroller::builtInBlocks()); },
         {4.0},
         {0x01}},
        {"starshow",
         [](pc::Machine& m) { starshow::run(m, starshow::builtInBlocks()); },
         {4.0, 9.0},
         {0x39}},
    };
    for (const Program& p : programs) {
        const auto first = runOnce(p);
        const auto second = runOnce(p);
        EXPECT_GT(first.second, 100u) << p.name;
        EXPECT_EQ(first, second) << p.name;
        // A key at another time changes what is shown.
        Program later = p;
        later.keyTimes.front() += 0.5;
        EXPECT_NE(runOnce(later).first, first.first) << p.name;
    }
}

}  // namespace
