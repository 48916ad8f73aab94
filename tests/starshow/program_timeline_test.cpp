// The whole program on a fresh machine, watched call by call: every BIOS video and keyboard
// call it makes and every DAC state the display shows, each with its virtual time. From these
// come the order and pacing of the picture fade-in, the star loop and the flash-out.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "dos/dos.h"
#include "host/frontend.h"
#include "starshow/random_source.h"
#include "starshow/starshow.h"
#include "support.h"

namespace {

using starshow_test::Dac;
using starshow_test::dacOf;
using starshow_test::exitCodeOf;
using starshow_test::ms;

enum class Kind { PixelRead, PixelWrite, DacBlockWrite, ModeSet, KeyPeek, KeyRead };

struct Call {
    Kind kind;
    pc::Nanos time;
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t colour = 0;
    uint8_t mode = 0;
};

// Every DAC state shown at an end of vertical retrace, each distinct one once, with the time it
// was first seen; and the time of every end of vertical retrace.
class Frames : public pc::FrameSink {
  public:
    explicit Frames(pc::Machine& m) : m_(m) {
        states_.push_back({dacOf(m), m.now()});
        m.setFrameSink(this);
    }
    ~Frames() override { m_.setFrameSink(nullptr); }
    Frames(const Frames&) = delete;
    Frames& operator=(const Frames&) = delete;

    bool wantsFrame(int64_t, int64_t) override {
        times_.push_back(m_.now());
        const Dac now = dacOf(m_);
        if (now != states_.back().dac) states_.push_back({now, m_.now()});
        return false;
    }
    void present(const pc::Frame&) override {}

    struct State {
        Dac dac;
        pc::Nanos time;
    };
    const std::vector<State>& states() const { return states_; }
    const std::vector<pc::Nanos>& times() const { return times_; }

  private:
    pc::Machine& m_;
    std::vector<State> states_;
    std::vector<pc::Nanos> times_;
};

// A black picture with a few pixels of colour 4 and a palette of distinct colours.
struct Fixture {
    std::vector<uint8_t> picture = std::vector<uint8_t>(64000, 0);
    std::vector<uint8_t> palette = std::vector<uint8_t>(768, 0);
    std::vector<uint8_t> prompt = std::vector<uint8_t>(25, 24);
    std::vector<uint8_t> closing = std::vector<uint8_t>(25, 24);

    Fixture() {
        for (int x = 150; x < 170; ++x) picture[100 * 320 + x] = 4;
        const uint8_t colours[][3] = {{0, 0, 0},    {63, 63, 63}, {48, 40, 32},
                                      {30, 20, 10}, {1, 2, 3},    {20, 40, 60}};
        for (size_t entry = 0; entry < std::size(colours); ++entry) {
            for (size_t c = 0; c < 3; ++c) palette[entry * 3 + c] = colours[entry][c];
        }
    }
    starshow::Blocks blocks() const { return {picture, palette, prompt, closing}; }
    Dac dac() const {
        Dac dac;
        std::copy(palette.begin(), palette.end(), dac.begin());
        return dac;
    }
};

class ProgramTimeline : public testing::Test {
  protected:
    ProgramTimeline() {
        m_.dos().createProcess("");
        const pc::FarPtr video = m_.vector(0x10);
        m_.setVector(0x10, m_.dos().installCode([this, video](pc::Regs& r) {
            const Call call = videoCall(r);
            m_.callFar(video, r);
            if (call.kind != Kind::ModeSet || call.mode != 0xFF) calls_.push_back(call);
        }));
        const pc::FarPtr keyboard = m_.vector(0x16);
        m_.setVector(0x16, m_.dos().installCode([this, keyboard](pc::Regs& r) {
            if (r.ah() == 0x00) calls_.push_back({Kind::KeyRead, m_.now()});
            if (r.ah() == 0x01) calls_.push_back({Kind::KeyPeek, m_.now()});
            m_.callFar(keyboard, r);
        }));
    }

    Call videoCall(const pc::Regs& r) const {
        Call call{Kind::ModeSet, m_.now()};
        call.mode = 0xFF;  // not kept
        if (r.ah() == 0x00) call.mode = r.al();
        if (r.ah() == 0x0D) call = {Kind::PixelRead, m_.now(), r.cx, r.dx};
        if (r.ah() == 0x0C) call = {Kind::PixelWrite, m_.now(), r.cx, r.dx, r.al()};
        if (r.ax == 0x1012) call = {Kind::DacBlockWrite, m_.now()};
        return call;
    }

    // Runs with a key typed at 3 s, during the stars; the break key ends the run at the prompt.
    std::optional<int> run() {
        starshow_test::tapAt(m_, ms(3000), starshow_test::kSpace);
        starshow_test::ctrlBreakAt(m_, ms(6000));
        const pc::test::TimeLimit limit(m_, 20);  // a run that hangs fails instead
        const starshow::Blocks blocks = fixture_.blocks();
        return exitCodeOf([&] { starshow::run(m_, blocks); });
    }

    size_t firstOf(Kind kind, size_t from = 0) const {
        for (size_t i = from; i < calls_.size(); ++i) {
            if (calls_[i].kind == kind) return i;
        }
        return calls_.size();
    }

    pc::Machine m_;
    Fixture fixture_;
    std::vector<Call> calls_;
};

// Each pass: a pause of (70 - 50) / 3 = 6 ms before each of the three layers, layer 1 moving
// 50 / 3 = 16 columns in colour 1, layer 2 moving 50 / 12 = 4 in colour 2, layer 3 moving
// 50 / 18 = 2 in colour 3; one look at the keyboard after the third layer and none between.
// A layer's step is read off its calls: four pixel reads a star, three where it was and one
// where it went.
TEST_F(ProgramTimeline, EachStarPassPausesBeforeEveryLayerMovesEachAtItsOwnPaceThenPeeks) {
    EXPECT_EQ(run(), 255);
    const size_t keyRead = firstOf(Kind::KeyRead);
    size_t i = firstOf(Kind::PixelRead);
    ASSERT_LT(i, keyRead);
    ASSERT_GT(i, 0u);
    // The last DAC write of the picture fade-in, followed by its own 5 ms pause.
    ASSERT_EQ(calls_[i - 1].kind, Kind::DacBlockWrite);
    pc::Nanos previousEnd = calls_[i - 1].time + ms(5);
    constexpr int32_t kSteps[] = {16, 4, 2};
    int passes = 0;
    while (i < keyRead) {
        for (int layer = 0; layer < 3; ++layer) {
            SCOPED_TRACE(testing::Message() << "pass " << passes << ", layer " << layer + 1);
            std::vector<Call> reads;
            int drawn = 0;
            const pc::Nanos pause = calls_[i].time - previousEnd;
            EXPECT_GE(pause, ms(6));
            EXPECT_LT(pause, ms(7));
            while (i < keyRead && (reads.size() < 144 || calls_[i].kind == Kind::PixelWrite)) {
                const Call& call = calls_[i];
                ASSERT_TRUE(call.kind == Kind::PixelRead || call.kind == Kind::PixelWrite)
                    << "call " << i << " comes before the layer is done";
                if (call.kind == Kind::PixelRead) reads.push_back(call);
                if (call.kind == Kind::PixelWrite && call.colour != 0) {
                    EXPECT_EQ(call.colour, layer + 1);
                    ++drawn;
                }
                previousEnd = call.time;
                ++i;
            }
            ASSERT_EQ(reads.size(), 144u);
            EXPECT_GT(drawn, 0);
            for (size_t star = 0; star < 36; ++star) {
                const Call& from = reads[star * 4];
                const Call& to = reads[star * 4 + 3];
                if (from.x == 0) continue;  // respawned at the right edge
                EXPECT_EQ(static_cast<uint16_t>(from.x - to.x), kSteps[layer]) << "star " << star;
                EXPECT_EQ(from.y, to.y) << "star " << star;
            }
        }
        ASSERT_LT(i, keyRead);
        ASSERT_EQ(calls_[i].kind, Kind::KeyPeek) << "call " << i;
        EXPECT_LT(calls_[i].time - previousEnd, ms(1)) << "the peek follows the third layer";
        previousEnd = calls_[i].time;
        ++i;
        ++passes;
    }
    EXPECT_GT(passes, 20);
}

// The picture develops out of white in 64 block writes of the DAC, each followed by a 5 ms
// pause; the first star layer then waits its own 6 ms.
TEST_F(ProgramTimeline, ThePictureFadeInPausesFiveMillisecondsAfterEachOfItsPasses) {
    EXPECT_EQ(run(), 255);
    const size_t firstStar = firstOf(Kind::PixelRead);
    std::vector<pc::Nanos> writes;
    for (size_t i = 0; i < firstStar; ++i) {
        if (calls_[i].kind == Kind::DacBlockWrite) writes.push_back(calls_[i].time);
    }
    ASSERT_EQ(writes.size(), 65u) << "the jump to white and 64 passes";
    for (size_t pass = 2; pass < writes.size(); ++pass) {
        EXPECT_GE(writes[pass] - writes[pass - 1], ms(5)) << "pass " << pass;
        EXPECT_LT(writes[pass] - writes[pass - 1], ms(6)) << "pass " << pass;
    }
    ASSERT_LT(firstStar, calls_.size());
    EXPECT_GE(calls_[firstStar].time - writes.back(), ms(11));
    EXPECT_LT(calls_[firstStar].time - writes.back(), ms(12));
}

// After the key, every non-zero component rises by one a pass, and one that reaches 64 is held
// as 0: the shown states are exactly those of the first 63 passes (the component 1 is the last
// to go). The 64 passes wait for the next 128 ends of vertical retrace; 500 ms after the last of
// them, text mode.
TEST_F(ProgramTimeline, TheFlashOutRaisesEveryColourToBlackThenWaitsHalfASecond) {
    Frames frames(m_);
    EXPECT_EQ(run(), 255);
    const size_t keyRead = firstOf(Kind::KeyRead);
    ASSERT_LT(keyRead, calls_.size());
    const pc::Nanos keyTime = calls_[keyRead].time;
    size_t textMode = keyRead;
    while (textMode < calls_.size() &&
           !(calls_[textMode].kind == Kind::ModeSet && calls_[textMode].mode == 0x03)) {
        ++textMode;
    }
    ASSERT_LT(textMode, calls_.size());
    const pc::Nanos textTime = calls_[textMode].time;

    std::vector<Dac> shown;
    for (const Frames::State& state : frames.states()) {
        if (state.time > keyTime && state.time <= textTime) shown.push_back(state.dac);
    }
    ASSERT_EQ(shown.size(), 63u);
    const Dac start = fixture_.dac();
    for (int pass = 1; pass <= 63; ++pass) {
        Dac expected;
        for (size_t i = 0; i < start.size(); ++i) {
            const int v = start[i] == 0 ? 0 : start[i] + pass;
            expected[i] = static_cast<uint8_t>(v >= 64 ? 0 : v);
        }
        EXPECT_EQ(shown[static_cast<size_t>(pass - 1)], expected) << "after pass " << pass;
    }

    std::vector<pc::Nanos> retraceEnds;
    for (const pc::Nanos t : frames.times()) {
        if (t >= keyTime && t <= textTime) retraceEnds.push_back(t);
    }
    ASSERT_GE(retraceEnds.size(), 128u);
    EXPECT_GE(textTime - retraceEnds[127], ms(500));
    EXPECT_LT(textTime - retraceEnds[127], ms(501));
}

// The generator starts from the same state whenever it is made: the first draws follow from
// the start state 0x5EED1991 and the constants 1664525 and 1013904223, whatever the host time.
TEST(RandomSourceStart, DoesNotDependOnTheHostClock) {
    const starshow::RandomSource before;
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    starshow::RandomSource random;
    EXPECT_EQ(before.state(), 0x5EED1991u);
    EXPECT_EQ(random.state(), 0x5EED1991u);
    uint32_t state = 0x5EED1991u;
    for (int i = 0; i < 10; ++i) {
        state = state * 1664525u + 1013904223u;
        EXPECT_EQ(random.random(54), static_cast<uint16_t>((uint64_t{state} * 54) >> 32)) << i;
    }
}

// Two runs started more than a second apart on the host, and at different virtual times, show
// the same stars.
TEST(ProgramStars, AreTheSameInRunsStartedAtDifferentHostTimes) {
    const Fixture fixture;
    const starshow::Blocks blocks = fixture.blocks();
    auto starsOfARun = [&blocks](pc::Nanos startAt) {
        pc::Machine m;
        m.dos().createProcess("");
        m.elapse(startAt);
        std::vector<uint8_t> shown;
        starshow_test::at(m, startAt + ms(2900), [&] {
            shown = m.memory().readBlock(pc::FarPtr{0xA000, 0}, 64000);
        });
        starshow_test::ctrlBreakAt(m, startAt + ms(3000));
        const pc::test::TimeLimit limit(m, 20);
        EXPECT_EQ(exitCodeOf([&] { starshow::run(m, blocks); }), 255);
        return shown;
    };
    const std::vector<uint8_t> first = starsOfARun(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const std::vector<uint8_t> second = starsOfARun(ms(7777));
    ASSERT_EQ(first.size(), 64000u);
    EXPECT_EQ(first, second);
}

}  // namespace
