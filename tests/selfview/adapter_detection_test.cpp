#include "selfview/adapter_detection.h"

#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace selfview {
namespace {

using pc::AdapterKind;

// What each card answers to the questions detection asks, and what it then concludes.
TEST(AdapterDetection, EachCardAnswersAsTheRealOneAndIsFound) {
    struct Case {
        AdapterKind kind;
        bool videoRom;          // AA55h at C000h:0000h
        bool stateInformation;  // int 10h AX=1B00h returns AL=1Bh
        uint8_t mode;           // the mode the card starts in
        bool memoryAtB000;      // the 16-word probe holds
        // Bit 7 of 3BAh is seen set within a timer tick. Where nothing answers at 3BAh (the
        // colour cards) the floating bus reads FFh: detection never asks them.
        bool statusBit7Set;
        DisplayKind found;
    };
    const Case cases[] = {
        {AdapterKind::Vga, true, true, 0x03, false, true, DisplayKind::Vga},
        {AdapterKind::Paradise, true, true, 0x03, false, true, DisplayKind::Vga},
        {AdapterKind::Ati, true, true, 0x03, false, true, DisplayKind::Vga},
        {AdapterKind::Trident, true, true, 0x03, false, true, DisplayKind::Vga},
        {AdapterKind::Tseng, true, true, 0x03, false, true, DisplayKind::Vga},
        {AdapterKind::Ega, true, false, 0x03, false, true, DisplayKind::Ega},
        {AdapterKind::VgaMono, true, true, 0x07, true, false, DisplayKind::None},
        {AdapterKind::Cga, false, false, 0x03, false, true, DisplayKind::Cga},
        {AdapterKind::Hercules, false, false, 0x07, true, true, DisplayKind::Hercules},
        {AdapterKind::Mda, false, false, 0x07, true, false, DisplayKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pc::adapterTraits(c.kind).name);
        {
            pc::Machine m(pc::MachineConfig{c.kind});
            const pc::test::TimeLimit limit(m, 10);
            EXPECT_EQ(m.memory().read16(0xC0000) == 0xAA55, c.videoRom);
            pc::Regs r;
            r.ax = 0x1B00;
            r.es = 0x5000;
            m.interrupt(0x10, r);
            EXPECT_EQ(r.al() == 0x1B, c.stateInformation);
            EXPECT_EQ(pc::test::call(m, 0x10, 0x0F00).al(), c.mode);
            EXPECT_EQ(herculesStatusTest(m), c.statusBit7Set);
            // The probe writes to the card's text memory where there is some: run it last.
            EXPECT_EQ(monochromeMemoryProbe(m), c.memoryAtB000);
        }
        pc::Machine m(pc::MachineConfig{c.kind});
        const pc::test::TimeLimit limit(m, 10);
        EXPECT_EQ(detectAdapter(m), c.found);
    }
}

TEST(AdapterDetection, HerculesTestWatchesForAboutOneTick) {
    pc::Machine m(pc::MachineConfig{AdapterKind::Mda});
    const pc::test::TimeLimit limit(m, 10);
    const pc::Nanos start = m.now();
    EXPECT_FALSE(herculesStatusTest(m));
    const pc::Nanos took = m.now() - start;
    EXPECT_GT(took, 0);
    EXPECT_LE(took, 55 * pc::kNsPerMs);
}

}  // namespace
}  // namespace selfview
