// Whatever a program writes to a card's registers, the machine goes on: no crash, no access
// outside the card's memory (the sanitizer build checks that), frames keep coming.

#include <gtest/gtest.h>

#include <random>

#include "host/frame.h"
#include "support.h"

namespace pc {
namespace {

TEST(AdapterRobustness, RandomRegisterWritesNeverBreakTheMachine) {
    for (const AdapterTraits& card : kAdapterTraits) {
        SCOPED_TRACE(card.name);
        Machine m(MachineConfig{card.kind});
        const test::TimeLimit limit(m, 30);
        std::mt19937 random(1234);
        const auto pick = [&random](int n) { return static_cast<int>(random() % n); };
        Frame frame;
        for (int round = 0; round < 40; ++round) {
            for (int i = 0; i < 400; ++i) {
                // The video ports of every card and the chipsets' own, index then data.
                const uint16_t port = pick(8) == 0 ? static_cast<uint16_t>(0x1CE + pick(2))
                                                   : static_cast<uint16_t>(0x3B0 + pick(0x30));
                if (pick(3) == 0) {
                    m.in8(port);
                } else {
                    m.out8(port, static_cast<uint8_t>(random()));
                }
                if (pick(16) == 0) {
                    m.memory().write8(0xA0000 + static_cast<uint32_t>(random() % 0x20000),
                                      static_cast<uint8_t>(random()));
                }
            }
            m.elapse(20 * kNsPerMs);
            m.display().render(frame);
            ASSERT_GT(frame.width, 0);
            ASSERT_GT(frame.height, 0);
            ASSERT_EQ(frame.pixels.size(), static_cast<size_t>(frame.width) * frame.height);
            m.display().vramDump();
            m.display().textSnapshot();
        }
        // Afterwards the BIOS can still bring the card back to its text mode.
        const uint8_t textMode = card.mono ? 0x07 : 0x03;
        test::setMode(m, textMode);
        const uint64_t before = m.framesCompleted();
        m.elapse(kNsPerSecond);
        EXPECT_GE(m.framesCompleted() - before, 49u);
        EXPECT_EQ(test::call(m, 0x10, 0x0F00).al(), textMode);
    }
}

}  // namespace
}  // namespace pc
