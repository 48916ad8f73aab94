// The four palette effects, checked pass by pass through the DAC states the display shows. A
// fade takes 64 passes of two retraces, under 2 s; each machine's time limit is 20 s.

#include "starshow/palette_fades.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "support.h"

namespace {

using starshow::PaletteFades;
using starshow_test::Dac;
using starshow_test::DacHistory;
using starshow_test::dacOf;
using starshow_test::loadDac;

// Components 0 to 63 and back, so every value from 0 to 63 occurs, 0, 1 and 63 included.
Dac mixedDac() {
    Dac dac;
    for (size_t i = 0; i < dac.size(); ++i) {
        const int v = static_cast<int>(i % 127);
        dac[i] = static_cast<uint8_t>(v < 64 ? v : 126 - v);
    }
    return dac;
}

Dac filled(uint8_t value) {
    Dac dac;
    dac.fill(value);
    return dac;
}

template <typename Rule>
Dac eachComponent(const Dac& from, Rule rule) {
    Dac out;
    std::transform(from.begin(), from.end(), out.begin(), rule);
    return out;
}

TEST(FadeOutDac, DropsEveryComponentByOnePerPassToBlack) {
    pc::Machine m;
    const pc::test::TimeLimit limit(m, 20);
    const Dac start = mixedDac();
    loadDac(m, start);
    PaletteFades fades(m);
    DacHistory history(m);
    const uint64_t framesBefore = m.framesCompleted();
    fades.fadeOutDac();

    // The start, then one state per pass; the 64th pass finds nothing left to change.
    ASSERT_EQ(history.states().size(), 64u);
    for (int pass = 0; pass < 64; ++pass) {
        const Dac expected = eachComponent(
            start, [pass](uint8_t v) { return static_cast<uint8_t>(std::max(0, v - pass)); });
        EXPECT_EQ(history.states()[pass], expected) << "after pass " << pass;
    }
    EXPECT_EQ(dacOf(m), filled(0));
    // Two retraces a pass.
    EXPECT_NEAR(static_cast<double>(m.framesCompleted() - framesBefore), 128.0, 1.0);
}

TEST(FadeOutDac, RunsAllItsPassesOnABlackDac) {
    pc::Machine m;
    const pc::test::TimeLimit limit(m, 20);
    loadDac(m, filled(0));
    PaletteFades fades(m);
    const uint64_t framesBefore = m.framesCompleted();
    fades.fadeOutDac();
    EXPECT_EQ(dacOf(m), filled(0));
    EXPECT_NEAR(static_cast<double>(m.framesCompleted() - framesBefore), 128.0, 1.0);
}

TEST(FlashOutDac, RaisesLitComponentsUntilTheyWrapFrom63ToZero) {
    pc::Machine m;
    const pc::test::TimeLimit limit(m, 20);
    const Dac start = mixedDac();
    loadDac(m, start);
    PaletteFades fades(m);
    DacHistory history(m);
    fades.flashOutDac();

    // A component at 1 reaches 0 only in pass 63, so every pass up to it shows a change.
    ASSERT_EQ(history.states().size(), 64u);
    for (int pass = 0; pass < 64; ++pass) {
        const Dac expected = eachComponent(start, [pass](uint8_t v) {
            return static_cast<uint8_t>(v == 0 || v + pass > 63 ? 0 : v + pass);
        });
        EXPECT_EQ(history.states()[pass], expected) << "after pass " << pass;
    }
    EXPECT_EQ(history.states()[1][63], 0) << "63 wraps to 0 in the first pass";
    EXPECT_EQ(dacOf(m), filled(0));
}

TEST(SetAllWhite, MakesEveryEntryFullWhite) {
    pc::Machine m;
    loadDac(m, mixedDac());
    PaletteFades fades(m);
    fades.setAllWhite();
    EXPECT_EQ(dacOf(m), filled(63));
}

// Targets with each component at its own value, a few at 0, 63 and beyond 63.
Dac targetPalette() {
    Dac target;
    for (size_t entry = 0; entry < 256; ++entry) {
        target[entry * 3] = static_cast<uint8_t>(entry % 64);            // red
        target[entry * 3 + 1] = static_cast<uint8_t>((entry * 7) % 64);  // green
        target[entry * 3 + 2] = static_cast<uint8_t>(63 - entry % 64);   // blue
    }
    target[3 * 200 + 1] = 70;  // out of reach: stays where it is
    target[3 * 201 + 2] = 255;
    return target;
}

TEST(FadeDownToPalette, LowersEachComponentOnePerPassOntoItsTarget) {
    pc::Machine m;
    const pc::test::TimeLimit limit(m, 20);
    PaletteFades fades(m);
    fades.setAllWhite();
    // The DAC after each of the BIOS block writes, one a pass.
    std::vector<Dac> passes;
    const pc::FarPtr bios = m.vector(0x10);
    m.setVector(0x10, m.dos().installCode([&](pc::Regs& r) {
        const bool blockWrite = r.ax == 0x1012;
        m.callFar(bios, r);
        if (blockWrite) passes.push_back(dacOf(m));
    }));
    const Dac target = targetPalette();
    fades.fadeDownToPalette(target, 5);

    ASSERT_EQ(passes.size(), 64u);
    for (int pass = 1; pass <= 64; ++pass) {
        Dac expected;
        for (size_t i = 0; i < expected.size(); ++i) {
            expected[i] = static_cast<uint8_t>(std::min(63, std::max<int>(target[i], 63 - pass)));
        }
        EXPECT_EQ(passes[pass - 1], expected) << "after pass " << pass;
    }
    EXPECT_EQ(dacOf(m)[3 * 200 + 1], 63);
    EXPECT_EQ(dacOf(m)[3 * 201 + 2], 63);
    EXPECT_EQ(dacOf(m)[3 * 5], 5);
}

TEST(FadeDownToPalette, NeverRaisesAComponent) {
    pc::Machine m;
    const pc::test::TimeLimit limit(m, 20);
    loadDac(m, filled(0));
    PaletteFades fades(m);
    fades.fadeDownToPalette(filled(63), 0);
    EXPECT_EQ(dacOf(m), filled(0));
}

TEST(FadeDownToPalette, PausesAfterEachOfItsPasses) {
    const auto durationWithPause = [](uint8_t pauseMs) {
        pc::Machine m;
        const pc::test::TimeLimit limit(m, 20);
        PaletteFades fades(m);
        const Dac target = filled(0);
        const pc::Nanos start = m.now();
        fades.fadeDownToPalette(target, pauseMs);
        return m.now() - start;
    };
    const pc::Nanos withoutPause = durationWithPause(0);
    // Timer interrupts served meanwhile may add a few microseconds.
    EXPECT_NEAR(static_cast<double>(durationWithPause(5) - withoutPause),
                static_cast<double>(64 * starshow_test::ms(5)), static_cast<double>(pc::kNsPerMs));
    // Without a pause only the DAC traffic takes time: one read, 64 block writes.
    EXPECT_LT(withoutPause, starshow_test::ms(64));
}

// Each entry lands in the table as red, green, blue, whichever component holds which value:
// a table of cases, each entry's three components set apart by the case's offsets.
struct ReadDacCase {
    std::string name;
    int greenOffset;
    int blueOffset;
};

class ReadDacBios : public testing::TestWithParam<ReadDacCase> {};

TEST_P(ReadDacBios, StoresEveryEntryAsRedGreenBlue) {
    const ReadDacCase& c = GetParam();
    pc::Machine m;
    Dac dac;
    for (size_t entry = 0; entry < 256; ++entry) {
        dac[entry * 3] = static_cast<uint8_t>(entry % 64);
        dac[entry * 3 + 1] =
            static_cast<uint8_t>((entry + static_cast<size_t>(c.greenOffset)) % 64);
        dac[entry * 3 + 2] = static_cast<uint8_t>((entry + static_cast<size_t>(c.blueOffset)) % 64);
    }
    loadDac(m, dac);
    PaletteFades fades(m);
    const pc::FarPtr table = m.dos().allocate(768);
    fades.readDacBios(table);
    const std::vector<uint8_t> read = m.memory().readBlock(table, 768);
    ASSERT_EQ(read.size(), 768u);
    EXPECT_TRUE(std::equal(dac.begin(), dac.end(), read.begin()));
    for (size_t i = 0; i < 768; ++i) ASSERT_EQ(read[i], dac[i]) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Components, ReadDacBios,
                         testing::Values(ReadDacCase{"GreenAndBlueAhead", 21, 42},
                                         ReadDacCase{"BlueAheadOfGreen", 42, 21},
                                         ReadDacCase{"GreenEqualsRed", 0, 7},
                                         ReadDacCase{"BlueEqualsRed", 13, 0}),
                         starshow_test::CaseName());

}  // namespace
