// The VGA's relatives: its other modes, the EGA, the monochrome monitor and the super VGA
// chipsets with their banks.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/frame.h"
#include "support.h"
#include "video/svga_chipset.h"
#include "video/vga.h"
#include "video/vga_registers.h"

namespace pc {
namespace {

using test::call;
using test::setMode;

Frame renderNow(Machine& m) {
    Frame f;
    m.display().render(f);
    return f;
}

// Frames the card completes in one virtual second.
uint64_t framesPerSecond(Machine& m) {
    const uint64_t before = m.framesCompleted();
    m.elapse(kNsPerSecond);
    return m.framesCompleted() - before;
}

void sequencerWrite(Machine& m, uint8_t index, uint8_t value) {
    m.out8(vga::kSequencerIndexPort, index);
    m.out8(vga::kSequencerDataPort, value);
}

TEST(VgaFamilyModes, EachModeHasItsSizeRateAndMemory) {
    struct Case {
        AdapterKind kind;
        uint8_t mode;
        int width, height;
        uint64_t framesPerSecond;
        uint8_t biosModeAfter;  // what AH=0Fh reports: an unknown mode leaves the old one
    };
    const Case cases[] = {
        {AdapterKind::Vga, 0x03, 720, 400, 70, 0x03},
        {AdapterKind::Vga, 0x07, 720, 400, 70, 0x07},
        {AdapterKind::Vga, 0x12, 640, 480, 60, 0x12},
        {AdapterKind::Vga, 0x13, 320, 200, 70, 0x13},
        {AdapterKind::Vga, 0x5F, 720, 400, 70, 0x03},  // a plain VGA has no chipset modes
        {AdapterKind::Ega, 0x03, 640, 350, 60, 0x03},
        {AdapterKind::Ega, 0x10, 640, 350, 60, 0x10},
        {AdapterKind::Ega, 0x13, 640, 350, 60, 0x03},  // nor does the EGA have mode 13h
        {AdapterKind::VgaMono, 0x07, 720, 400, 70, 0x07},
        {AdapterKind::Paradise, 0x5F, 640, 480, 60, 0x5F},
        {AdapterKind::Ati, 0x62, 640, 480, 60, 0x62},
        {AdapterKind::Trident, 0x5D, 640, 480, 60, 0x5D},
        {AdapterKind::Tseng, 0x2E, 640, 480, 60, 0x2E},
        {AdapterKind::Tseng, 0x5F, 720, 400, 70, 0x03},  // another chipset's number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(adapterTraits(c.kind).name) + " mode " + std::to_string(c.mode));
        Machine m(MachineConfig{c.kind});
        const test::TimeLimit limit(m, 10);
        setMode(m, c.mode);
        EXPECT_EQ(call(m, 0x10, 0x0F00).al(), c.biosModeAfter);
        const Frame f = renderNow(m);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.displayAspectW * 3, f.displayAspectH * 4);
        const uint64_t rate = framesPerSecond(m);
        EXPECT_GE(rate + 1, c.framesPerSecond);
        EXPECT_LE(rate, c.framesPerSecond);
    }
}

TEST(VgaFamilyModes, StartUpModeAndTextMemory) {
    struct Case {
        AdapterKind kind;
        uint8_t mode;
        uint32_t textMemory;  // where the BIOS console writes
        uint16_t equipment;   // initial video mode bits: 20h colour, 30h monochrome
    };
    const Case cases[] = {
        {AdapterKind::Vga, 0x03, 0xB8000, 0x20},
        {AdapterKind::Ega, 0x03, 0xB8000, 0x20},
        {AdapterKind::VgaMono, 0x07, 0xB0000, 0x30},
        {AdapterKind::Trident, 0x03, 0xB8000, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(adapterTraits(c.kind).name);
        Machine m(MachineConfig{c.kind});
        EXPECT_EQ(call(m, 0x10, 0x0F00).al(), c.mode);
        EXPECT_EQ(test::bdaWord(m, bda::kEquipment) & 0x30, c.equipment);
        call(m, 0x10, 0x0E41);  // teletype 'A'
        EXPECT_EQ(m.memory().read8(c.textMemory), 'A');
        EXPECT_EQ(m.memory().read8(c.textMemory + 1), 0x07);
    }
}

// Writes 0xFF at A000:0000 with the given map mask and reports which planes took it.
TEST(VgaFamilyPlanes, MapMaskChoosesThePlanesAndThePixelShowsTheirColour) {
    for (const auto& [kind, mode] :
         {std::pair{AdapterKind::Vga, uint8_t{0x12}}, std::pair{AdapterKind::Ega, uint8_t{0x10}}}) {
        SCOPED_TRACE(adapterTraits(kind).name);
        Machine m(MachineConfig{kind});
        setMode(m, mode);
        for (const uint8_t mask : {uint8_t{0x01}, uint8_t{0x06}, uint8_t{0x08}}) {
            sequencerWrite(m, 0x02, mask);
            m.memory().write8(0xA0000 + mask, 0xFF);
        }
        sequencerWrite(m, 0x02, 0x0F);
        const std::vector<uint8_t> planes = m.display().planesDump();
        ASSERT_EQ(planes.size(), 4u * 65536);
        for (const uint8_t mask : {uint8_t{0x01}, uint8_t{0x06}, uint8_t{0x08}}) {
            for (int p = 0; p < 4; ++p) {
                EXPECT_EQ(planes[p * 65536 + mask], ((mask >> p) & 1) ? 0xFF : 0x00)
                    << "mask " << int{mask} << " plane " << p;
            }
        }
        // Pixel value 6 (planes 1 and 2) is brown in the default palette on both cards.
        const Frame f = renderNow(m);
        EXPECT_EQ(f.at(6 * 8, 0), (Rgb{0xAA, 0x55, 0x00}));
        EXPECT_EQ(f.at(8, 0), (Rgb{0x00, 0x00, 0xAA}));          // plane 0 alone: blue
        EXPECT_EQ(f.at(8 * 8 + 7, 0), (Rgb{0x55, 0x55, 0x55}));  // plane 3 alone: dark grey
        EXPECT_EQ(f.at(16, 0), (Rgb{0, 0, 0}));
    }
}

TEST(VgaFamilyPalette, EgaRegistersHoldColoursVgaRegistersPickDacEntries) {
    // Palette register 1 := 2Ch through the BIOS.
    struct Case {
        AdapterKind kind;
        uint8_t mode;
        Rgb colour1;  // what pixel value 1 shows afterwards
    };
    // 2Ch = 10 1100b: bit 2 red high, bit 3 blue low, bit 5 red low.
    const Case cases[] = {
        {AdapterKind::Ega, 0x10, Rgb{0xFF, 0x00, 0x55}},
        // On the VGA the register picks DAC entry 2Ch, which the mode set loaded with the
        // same 64-colour table: the same light.
        {AdapterKind::Vga, 0x12, Rgb{0xFF, 0x00, 0x55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(adapterTraits(c.kind).name);
        Machine m(MachineConfig{c.kind});
        setMode(m, c.mode);
        call(m, 0x10, Regs{.ax = 0x1000, .bx = 0x2C01});
        sequencerWrite(m, 0x02, 0x01);
        m.memory().write8(0xA0000, 0xFF);
        EXPECT_EQ(renderNow(m).at(0, 0), c.colour1);
    }
    // Only the VGA's DAC can then change that light; the EGA's BIOS ignores DAC calls.
    for (const AdapterKind kind : {AdapterKind::Vga, AdapterKind::Ega}) {
        Machine m(MachineConfig{kind});
        setMode(m, kind == AdapterKind::Ega ? 0x10 : 0x12);
        call(m, 0x10, Regs{.ax = 0x1000, .bx = 0x2C01});
        call(m, 0x10, Regs{.ax = 0x1010, .bx = 0x2C, .cx = 0x3F3F, .dx = 0x3F00});
        sequencerWrite(m, 0x02, 0x01);
        m.memory().write8(0xA0000, 0xFF);
        const Rgb expected =
            kind == AdapterKind::Vga ? Rgb{0xFF, 0xFF, 0xFF} : Rgb{0xFF, 0x00, 0x55};
        EXPECT_EQ(renderNow(m).at(0, 0), expected) << adapterTraits(kind).name;
    }
}

TEST(VgaFamilyPalette, EgaHasNoDacPortsAndWriteOnlyRegisters) {
    Machine m(MachineConfig{AdapterKind::Ega});
    m.out8(vga::kDacWriteIndexPort, 1);
    EXPECT_EQ(m.in8(vga::kDacDataPort), 0xFF);
    sequencerWrite(m, 0x02, 0x05);
    EXPECT_EQ(m.in8(vga::kSequencerDataPort), 0xFF);
    // The start address stays readable, as programs that scroll rely on.
    m.out8(vga::kCrtcIndexPort, 0x0C);
    m.out8(vga::kCrtcDataPort, 0x12);
    EXPECT_EQ(m.in8(vga::kCrtcDataPort), 0x12);
}

TEST(VgaFamilyMono, MonochromeTextUnderlinesReversesAndShowsGreys) {
    for (const AdapterKind kind : {AdapterKind::Vga, AdapterKind::VgaMono}) {
        SCOPED_TRACE(adapterTraits(kind).name);
        Machine m(MachineConfig{kind});
        setMode(m, 0x07);
        m.memory().write16(0xB0000, 0x0120);      // blank, underlined
        m.memory().write16(0xB0000 + 2, 0x7020);  // reverse blank
        m.memory().write16(0xB0000 + 4, 0x0F20);  // bright blank: nothing lit
        const Frame f = renderNow(m);
        ASSERT_EQ(f.width, 720);
        const Rgb normal{0xAA, 0xAA, 0xAA};
        EXPECT_EQ(f.at(4, 15), normal);     // underline on the last line of the 16
        EXPECT_EQ(f.at(4, 3), (Rgb{}));     // above the glyph: dark
        EXPECT_EQ(f.at(9 + 4, 3), normal);  // reverse: lit background
        EXPECT_EQ(f.at(18 + 4, 15), (Rgb{}));
        for (int x = 0; x < 720; x += 7) {
            const Rgb c = f.at(x, 8);
            EXPECT_TRUE(c.r == c.g && c.g == c.b);
        }
    }
    // On the monochrome monitor a colour mode's colours turn grey as well.
    Machine m(MachineConfig{AdapterKind::VgaMono});
    setMode(m, 0x13);
    for (uint16_t i = 0; i < 64000; i += 97)
        m.memory().write8(0xA0000 + i, static_cast<uint8_t>(i));
    const Frame f = renderNow(m);
    for (const Rgb& c : f.palette) EXPECT_TRUE(c.r == c.g && c.g == c.b);
    EXPECT_NE(f.at(97, 0), f.at(0, 0));
}

// ---- Super VGA banks -------------------------------------------------------------------

// The register writes each chipset's bank switch is made of, for bank `bank`.
using BankSwitch = std::function<void(Machine&, uint8_t bank)>;

void paradiseBank(Machine& m, uint8_t bank) {
    m.out8(vga::kGraphicsIndexPort, SvgaChipset::kParadiseLock);
    m.out8(vga::kGraphicsDataPort, SvgaChipset::kParadiseUnlocked);
    m.out8(vga::kGraphicsIndexPort, SvgaChipset::kParadiseBankA);
    m.out8(vga::kGraphicsDataPort, static_cast<uint8_t>(bank * 16));
}

void atiBank(Machine& m, uint8_t bank) {
    // The port comes from the card's ROM, as a program finds it.
    const uint16_t port = m.memory().read16(0xC0010);
    m.cli();
    m.out8(port, SvgaChipset::kAtiBankRegister);
    const uint8_t old = m.in8(static_cast<uint16_t>(port + 1));
    m.out16(port, static_cast<uint16_t>(((old & 0xE1) | (bank << 1)) << 8 |
                                        SvgaChipset::kAtiBankRegister));
    m.sti();
}

void tridentBank(Machine& m, uint8_t bank) {
    m.cli();
    m.out8(vga::kGraphicsIndexPort, 0x06);
    const uint8_t misc = m.in8(vga::kGraphicsDataPort);
    m.out8(vga::kGraphicsDataPort, misc | 0x04);
    m.out8(vga::kSequencerIndexPort, SvgaChipset::kTridentVersion);
    m.in8(vga::kSequencerDataPort);
    sequencerWrite(m, SvgaChipset::kTridentModeControl1, static_cast<uint8_t>(bank ^ 0x02));
    m.sti();
}

void tsengBank(Machine& m, uint8_t bank) {
    m.out8(SvgaChipset::kTsengHerculesCompatPort, 0x03);
    m.out8(SvgaChipset::kTsengModeControlPort, 0xA0);
    m.out8(SvgaChipset::kTsengSegmentSelectPort, static_cast<uint8_t>((bank & 0x0F) * 0x11));
}

struct Chipset {
    AdapterKind kind;
    uint8_t mode;
    BankSwitch select;
};
const Chipset kChipsets[] = {
    {AdapterKind::Paradise, 0x5F, paradiseBank},
    {AdapterKind::Ati, 0x62, atiBank},
    {AdapterKind::Trident, 0x5D, tridentBank},
    {AdapterKind::Tseng, 0x2E, tsengBank},
};

TEST(SvgaBanks, EachChipsetMovesItsWindowOnlyThroughItsOwnRegisters) {
    for (const Chipset& card : kChipsets) {
        for (const Chipset& sequence : kChipsets) {
            SCOPED_TRACE(std::string(adapterTraits(card.kind).name) + " given the " +
                         std::string(adapterTraits(sequence.kind).name) + " bank switch");
            Machine m(MachineConfig{card.kind});
            setMode(m, card.mode);
            sequence.select(m, 5);
            m.memory().write8(0xA0000 + 0x1234, 0x77);
            const std::vector<uint8_t> vram = m.display().vramDump();
            ASSERT_EQ(vram.size(), 512u * 1024);
            const uint32_t expectedAt = (card.kind == sequence.kind ? 5 * 65536 : 0) + 0x1234;
            EXPECT_EQ(vram[expectedAt], 0x77);
            // What the CPU reads back through the window is the same byte.
            EXPECT_EQ(m.memory().read8(0xA0000 + 0x1234), 0x77);
        }
    }
}

TEST(SvgaBanks, AModeSetPutsTheWindowBackAtTheStart) {
    for (const Chipset& card : kChipsets) {
        SCOPED_TRACE(adapterTraits(card.kind).name);
        Machine m(MachineConfig{card.kind});
        setMode(m, card.mode);
        card.select(m, 3);
        setMode(m, card.mode);
        m.memory().write8(0xA0000 + 0x40, 0x66);
        EXPECT_EQ(m.display().vramDump()[0x40], 0x66);
    }
}

TEST(SvgaBanks, RegistersKeepWhatIsNotTheBank) {
    // ATI: the bank register's other bits survive a bank switch that reads it first.
    Machine ati(MachineConfig{AdapterKind::Ati});
    setMode(ati, 0x62);
    ati.out8(SvgaChipset::kAtiExtendedPort, SvgaChipset::kAtiBankRegister);
    ati.out8(SvgaChipset::kAtiExtendedPort + 1, 0xE1);
    atiBank(ati, 6);
    ati.out8(SvgaChipset::kAtiExtendedPort, SvgaChipset::kAtiBankRegister);
    EXPECT_EQ(ati.in8(SvgaChipset::kAtiExtendedPort + 1), 0xE1 | (6 << 1));
    // Tseng: the segment select register reads back.
    Machine tseng(MachineConfig{AdapterKind::Tseng});
    setMode(tseng, 0x2E);
    tsengBank(tseng, 9);
    EXPECT_EQ(tseng.in8(SvgaChipset::kTsengSegmentSelectPort), 0x99);
    // Trident: mode control 1 is the bank only in the newer register set, which reading the
    // version register selects and writing it leaves.
    struct Case {
        const char* what;
        std::function<void(Machine&)> before;
        uint32_t bank;
    };
    const Case cases[] = {
        {"after a mode set", [](Machine&) {}, 0},
        {"after reading the version",
         [](Machine& m) {
             m.out8(vga::kSequencerIndexPort, SvgaChipset::kTridentVersion);
             m.in8(vga::kSequencerDataPort);
         },
         5},
        {"after reading, then writing the version",
         [](Machine& m) {
             m.out8(vga::kSequencerIndexPort, SvgaChipset::kTridentVersion);
             m.in8(vga::kSequencerDataPort);
             sequencerWrite(m, SvgaChipset::kTridentVersion, 0x00);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m(MachineConfig{AdapterKind::Trident});
        setMode(m, 0x5D);
        c.before(m);
        sequencerWrite(m, SvgaChipset::kTridentModeControl1, 5 ^ 0x02);
        m.memory().write8(0xA0000, 0x42);
        EXPECT_EQ(m.display().vramDump()[c.bank * 65536], 0x42);
    }
}

TEST(SvgaBanks, APictureDrawnThroughTheBanksShowsWhole) {
    for (const Chipset& card : kChipsets) {
        SCOPED_TRACE(adapterTraits(card.kind).name);
        Machine m(MachineConfig{card.kind});
        setMode(m, card.mode);
        // Pixel (x, y) gets colour (x + y) & 0xFF, written byte by byte through the window.
        uint32_t currentBank = 0xFFFF;
        for (uint32_t y = 0; y < 480; y += 3) {
            for (uint32_t x = 0; x < 640; x += 5) {
                const uint32_t address = y * 640 + x;
                if (address >> 16 != currentBank) {
                    currentBank = address >> 16;
                    card.select(m, static_cast<uint8_t>(currentBank));
                }
                m.memory().write8(0xA0000 + (address & 0xFFFF), static_cast<uint8_t>(x + y));
            }
        }
        const Frame f = renderNow(m);
        ASSERT_EQ(f.width, 640);
        ASSERT_EQ(f.height, 480);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{635, 102}, std::pair{320, 204},
                                   std::pair{5, 408}, std::pair{635, 477}}) {
            EXPECT_EQ(f.pixels[static_cast<size_t>(y) * 640 + x], static_cast<uint8_t>(x + y))
                << x << "," << y;
        }
    }
}

TEST(SvgaBanks, BanksBeyondTheMemoryWrapAndBadIndexesAreIgnored) {
    // Paradise: the window base in 4 KiB units can start 4 KiB before the end of memory; the
    // window then runs on at its start. The others: bank 15 of 16 is bank 7 of 512 KiB.
    struct Case {
        const Chipset* chipset;
        uint8_t rawBank;          // what the program asks for
        uint32_t offsetInWindow;  // where it writes
        uint32_t lands;           // where the byte goes in memory
    };
    const Case cases[] = {
        {&kChipsets[1], 15, 0x10, 7 * 65536 + 0x10},
        {&kChipsets[2], 15, 0x10, 7 * 65536 + 0x10},
        {&kChipsets[3], 15, 0x10, 7 * 65536 + 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(adapterTraits(c.chipset->kind).name);
        Machine m(MachineConfig{c.chipset->kind});
        setMode(m, c.chipset->mode);
        c.chipset->select(m, c.rawBank);
        m.memory().write8(0xA0000 + c.offsetInWindow, 0x5A);
        EXPECT_EQ(m.display().vramDump()[c.lands], 0x5A);
    }
    Machine m(MachineConfig{AdapterKind::Paradise});
    setMode(m, 0x5F);
    m.out8(vga::kGraphicsIndexPort, SvgaChipset::kParadiseLock);
    m.out8(vga::kGraphicsDataPort, SvgaChipset::kParadiseUnlocked);
    m.out8(vga::kGraphicsIndexPort, SvgaChipset::kParadiseBankA);
    m.out8(vga::kGraphicsDataPort, 0xFF);       // 0FF000h: past 512 KiB, wraps to 07F000h
    m.memory().write8(0xA0000 + 0x0FFF, 0x11);  // the last byte of memory
    m.memory().write8(0xA0000 + 0x1000, 0x22);  // the first
    const std::vector<uint8_t> vram = m.display().vramDump();
    EXPECT_EQ(vram[512 * 1024 - 1], 0x11);
    EXPECT_EQ(vram[0], 0x22);
    EXPECT_EQ(m.memory().read8(0xA0000 + 0x1000), 0x22);

    // Registers that do not exist, on every card of the family: nothing happens.
    for (const AdapterKind kind : {AdapterKind::Vga, AdapterKind::Ega, AdapterKind::Trident}) {
        Machine card(MachineConfig{kind});
        setMode(card, 0x03);
        for (const uint16_t port :
             {vga::kSequencerIndexPort, vga::kGraphicsIndexPort, vga::kCrtcIndexPort}) {
            for (const uint8_t index : {uint8_t{0x1F}, uint8_t{0x80}, uint8_t{0xFF}}) {
                card.out8(port, index);
                card.out8(static_cast<uint16_t>(port + 1), 0xAA);
                card.in8(static_cast<uint16_t>(port + 1));
            }
        }
        card.in8(vga::kInputStatus1Port);
        card.out8(vga::kAttributePort, 0x1F);
        card.out8(vga::kAttributePort, 0xAA);
        call(card, 0x10, 0x0E41);
        const Frame f = renderNow(card);
        EXPECT_EQ(f.height, kind == AdapterKind::Ega ? 350 : 400) << adapterTraits(kind).name;
        EXPECT_EQ(card.memory().read8(0xB8000), 'A');
    }
}

}  // namespace
}  // namespace pc
