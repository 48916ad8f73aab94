#include "selfview/bank_select.h"

#include <gtest/gtest.h>

#include "support.h"
#include "video/display_adapter.h"

namespace selfview {
namespace {

TEST(BankSelect, FirstSelectionAlwaysProgramsAndRepeatsCostNothing) {
    struct Case {
        pc::AdapterKind card;
        DisplayKind display;
        uint8_t mode;
    };
    const Case cases[] = {
        {pc::AdapterKind::Paradise, DisplayKind::Paradise, 0x5F},
        {pc::AdapterKind::Ati, DisplayKind::Ati, 0x62},
        {pc::AdapterKind::Trident, DisplayKind::Trident, 0x5D},
        {pc::AdapterKind::Tseng, DisplayKind::Tseng, 0x2E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pc::adapterTraits(c.card).name);
        pc::Machine m(pc::MachineConfig{c.card});
        pc::test::setMode(m, c.mode);
        BankSelector banks(m, c.display);
        banks.readAtiExtendedPort();
        // Every port access takes bus time: a selection that programs the chipset shows.
        const auto cost = [&m, &banks](uint16_t bank) {
            const pc::Nanos before = m.now();
            banks.selectBank(bank);
            return m.now() - before;
        };
        EXPECT_GT(cost(0), 0);  // the bank the mode set left, programmed all the same
        EXPECT_EQ(cost(0), 0);
        EXPECT_GT(cost(7), 0);
        EXPECT_EQ(banks.currentBank(), 7);
        m.memory().write8(0xA0000 + 0x10, 0x3C);
        EXPECT_EQ(m.display().vramDump()[7 * 65536 + 0x10], 0x3C);
    }
}

}  // namespace
}  // namespace selfview
