// The CGA, and what it shares with the MDA and the Hercules card: the 6845, memory that only
// answers where the card has it, the PC BIOS's modes, and status bits paced by the beam.

#include "video/cga.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/frame.h"
#include "mc6845_card_support.h"
#include "support.h"
#include "video/text_glyphs.h"
#include "video/video_card.h"

namespace pc {
namespace {

using test::call;
using test::crtcPort;
using test::crtcWrite;
using test::herculesGraphics;
using test::on;
using test::setMode;
using test::waitForBlinkOn;
using test::waitFrames;

const CrtcTiming& timingOf(Machine& m) {
    return dynamic_cast<VideoCard&>(m.display()).beam().timing();
}

TEST(DisplayCards, MemoryAnswersOnlyWhereTheCardHasIt) {
    struct Case {
        AdapterKind kind;
        uint32_t write, read;
        uint8_t reads;  // 5Ah where memory holds the byte written, FFh where nothing answers
        int dumpIndex;  // where the byte shows in the card's memory dump; -1 for nowhere
    };
    const Case cases[] = {
        {AdapterKind::Cga, 0xB8123, 0xB8123, 0x5A, 0x0123},
        {AdapterKind::Cga, 0xB8123, 0xBC123, 0x5A, 0x0123},  // 16 KiB mirrored to BFFFFh
        {AdapterKind::Cga, 0xBFFFF, 0xBBFFF, 0x5A, 0x3FFF},
        {AdapterKind::Cga, 0xA0000, 0xA0000, 0xFF, -1},
        {AdapterKind::Cga, 0xB0000, 0xB0000, 0xFF, -1},
        {AdapterKind::Cga, 0xB7FFF, 0xB7FFF, 0xFF, -1},
        {AdapterKind::Cga, 0xC0000, 0xC0000, 0xFF, -1},
        {AdapterKind::Cga, 0xC7FFF, 0xC7FFF, 0xFF, -1},
        {AdapterKind::Mda, 0xB0005, 0xB0005, 0x5A, 0x005},
        {AdapterKind::Mda, 0xB0005, 0xB7005, 0x5A, 0x005},  // 4 KiB mirrored to B7FFFh
        {AdapterKind::Mda, 0xB7FFF, 0xB0FFF, 0x5A, 0xFFF},
        {AdapterKind::Mda, 0xAFFFF, 0xAFFFF, 0xFF, -1},
        {AdapterKind::Mda, 0xB8000, 0xB8000, 0xFF, -1},
        {AdapterKind::Mda, 0xBFFFF, 0xBFFFF, 0xFF, -1},
        {AdapterKind::Mda, 0xC0000, 0xC0000, 0xFF, -1},
        {AdapterKind::Hercules, 0xB0005, 0xB0005, 0x5A, 0x0005},
        {AdapterKind::Hercules, 0xB7FFF, 0xB7FFF, 0x5A, 0x7FFF},
        {AdapterKind::Hercules, 0xB1004, 0xB0004, 0x20, 0x1004},  // no 4 KiB mirror: the blank
        {AdapterKind::Hercules, 0xB8000, 0xB8000, 0xFF, -1},      // page 1 is switched off
        {AdapterKind::Hercules, 0xA0000, 0xA0000, 0xFF, -1},
        {AdapterKind::Hercules, 0xC0000, 0xC0000, 0xFF, -1},
    };
    for (const Case& c : cases) {
        Machine m(on(c.kind));
        m.memory().write8(c.write, 0x5A);
        SCOPED_TRACE(::testing::Message()
                     << adapterTraits(c.kind).name << " " << std::hex << c.write << " " << c.read);
        EXPECT_EQ(m.memory().read8(c.read), c.reads);
        EXPECT_EQ(m.display().peekMemory(c.read), c.reads);
        const std::vector<uint8_t> dump = m.display().vramDump();
        ASSERT_EQ(dump.size(), adapterTraits(c.kind).vramDumpBytes);
        if (c.dumpIndex >= 0) {
            EXPECT_EQ(dump[static_cast<size_t>(c.dumpIndex)], 0x5A);
        } else {
            EXPECT_EQ(std::count(dump.begin(), dump.end(), 0x5A), 0);
        }
    }
}

TEST(DisplayCards, ProbeAtB000FindsMemoryOnlyOnMonochromeCards) {
    // The classic probe: alternating patterns in 16 words, read back.
    struct Case {
        AdapterKind kind;
        int wordsHeld;
    };
    const Case cases[] = {
        {AdapterKind::Cga, 0}, {AdapterKind::Mda, 16}, {AdapterKind::Hercules, 16}};
    for (const Case& c : cases) {
        Machine m(on(c.kind));
        int held = 0;
        for (uint16_t i = 0; i < 16; ++i) {
            const uint16_t pattern = (i & 1) ? 0x00FF : 0xFF00;
            const FarPtr at{0xB000, static_cast<uint16_t>(i * 2)};
            m.memory().write16(at, pattern);
            if (m.memory().read16(at) != pattern) break;
            ++held;
        }
        EXPECT_EQ(held, c.wordsHeld) << adapterTraits(c.kind).name;
        EXPECT_EQ(m.memory().read16(FarPtr{0xC000, 0}), 0xFFFF);  // and no video ROM
    }
}

TEST(DisplayCards, ModeSetClearsMemoryAndFillsTheDataArea) {
    struct Case {
        AdapterKind kind;
        uint8_t mode;
        uint32_t memory;
        uint16_t fill;
        uint16_t pageSize, crtcPort;
        uint8_t modeControl, palette;
        uint16_t equipment;
        int width, height;
    };
    const Case cases[] = {
        {AdapterKind::Cga, 0x03, 0xB8000, 0x0720, 0x1000, 0x3D4, 0x29, 0x30, 0x0021, 640, 200},
        {AdapterKind::Cga, 0x06, 0xB8000, 0x0000, 0x4000, 0x3D4, 0x1E, 0x3F, 0x0021, 640, 200},
        {AdapterKind::Mda, 0x07, 0xB0000, 0x0720, 0x1000, 0x3B4, 0x29, 0x30, 0x0031, 720, 350},
        {AdapterKind::Hercules, 0x07, 0xB0000, 0x0720, 0x1000, 0x3B4, 0x29, 0x30, 0x0031, 720, 350},
    };
    for (const Case& c : cases) {
        Machine m(on(c.kind));
        SCOPED_TRACE(::testing::Message() << adapterTraits(c.kind).name << " mode " << int(c.mode));
        for (uint32_t i = 0; i < 4096; ++i) m.memory().write8(c.memory + i, 0x5A);
        call(m, 0x10, Regs{.ax = 0x0200, .dx = 0x0A0A});
        call(m, 0x10, Regs{.ax = 0x0100, .cx = 0x0000});
        setMode(m, c.mode);
        EXPECT_EQ(m.memory().read16(c.memory), c.fill);
        EXPECT_EQ(m.memory().read16(c.memory + 4094), c.fill);
        EXPECT_EQ(test::bdaByte(m, bda::kVideoMode), c.mode);
        EXPECT_EQ(test::bdaWord(m, bda::kColumns), 80);
        EXPECT_EQ(test::bdaWord(m, bda::kPageSize), c.pageSize);
        EXPECT_EQ(test::bdaWord(m, bda::kCrtcPort), c.crtcPort);
        EXPECT_EQ(test::bdaWord(m, bda::kCursorPositions), 0);
        EXPECT_EQ(test::bdaWord(m, bda::kCursorShape), 0x0607);
        EXPECT_EQ(test::bdaByte(m, bda::kModeControl), c.modeControl);
        EXPECT_EQ(test::bdaByte(m, bda::kColourPalette), c.palette);
        EXPECT_EQ(call(m, 0x11, 0).ax, c.equipment);
        Frame f;
        m.display().render(f);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.displayAspectW * 3, f.displayAspectH * 4);
    }
}

TEST(DisplayCards, BiosOffersOnlyItsOwnModes) {
    struct Case {
        AdapterKind kind;
        uint8_t mode;
    };
    const Case cases[] = {{AdapterKind::Cga, 0x07},      {AdapterKind::Cga, 0x13},
                          {AdapterKind::Mda, 0x03},      {AdapterKind::Mda, 0x06},
                          {AdapterKind::Hercules, 0x03}, {AdapterKind::Hercules, 0x12}};
    for (const Case& c : cases) {
        Machine m(on(c.kind));
        const uint8_t before = call(m, 0x10, 0x0F00).al();
        m.memory().write8(c.kind == AdapterKind::Cga ? 0xB8000 : 0xB0000, 'X');
        setMode(m, c.mode);
        EXPECT_EQ(call(m, 0x10, 0x0F00).al(), before) << adapterTraits(c.kind).name;
        EXPECT_EQ(m.memory().read8(c.kind == AdapterKind::Cga ? 0xB8000 : 0xB0000), 'X');
    }
}

TEST(DisplayCards, BiosHasNoneOfTheEgaAndVgaFunctions) {
    for (AdapterKind kind : {AdapterKind::Cga, AdapterKind::Mda, AdapterKind::Hercules}) {
        for (uint8_t ah : {0x10, 0x11, 0x12, 0x1A, 0x1B}) {
            Machine m(on(kind));
            const Regs in{.ax = static_cast<uint16_t>(ah << 8 | 0x30),
                          .bx = 0x0010,
                          .cx = 0x1111,
                          .dx = 0x2222,
                          .di = 0x0100,
                          .es = 0x2000};
            const Regs out = call(m, 0x10, in);
            SCOPED_TRACE(::testing::Message() << adapterTraits(kind).name << " AH=" << int(ah));
            EXPECT_EQ(out.ax, in.ax);
            EXPECT_EQ(out.bx, in.bx);
            EXPECT_EQ(out.cx, in.cx);
            EXPECT_EQ(out.dx, in.dx);
            EXPECT_EQ(m.memory().read8(0x20100), 0);  // nothing written to ES:DI
        }
    }
}

TEST(Mc6845, RegistersReadBackOnlyWhereTheChipCan) {
    struct Case {
        uint16_t indexPort, dataPort;  // 3D0h-3D7h are four copies of the pair
        uint8_t index, written, reads;
    };
    const Case cases[] = {
        {0x3D4, 0x3D5, 0x00, 0x71, 0x00},  // R0-R11 are write-only
        {0x3D4, 0x3D5, 0x0B, 0x07, 0x00},
        {0x3D4, 0x3D5, 0x0C, 0xFF, 0x3F},  // the start and cursor addresses have 14 bits
        {0x3D4, 0x3D5, 0x0D, 0xA5, 0xA5},
        {0x3D4, 0x3D5, 0x0E, 0xFF, 0x3F},
        {0x3D0, 0x3D7, 0x0F, 0x5A, 0x5A},
        {0x3D4, 0x3D5, 0x10, 0x12, 0x00},  // the light pen latch cannot be written
        {0x3D4, 0x3D5, 0x12, 0x55, 0x00},  // past R17: nothing there
        {0x3D4, 0x3D5, 0x1F, 0x55, 0x00},
    };
    for (const Case& c : cases) {
        Machine m(on(AdapterKind::Cga));
        const CrtcTiming timing = timingOf(m);
        std::array<uint8_t, 4> addresses{};  // R12-R15 before
        for (uint8_t i = 0; i < 4; ++i) {
            m.out8(0x3D4, static_cast<uint8_t>(12 + i));
            addresses[i] = m.in8(0x3D5);
        }
        m.out8(c.indexPort, c.index);
        m.out8(c.dataPort, c.written);
        m.out8(0x3D4, c.index);
        EXPECT_EQ(m.in8(0x3D5), c.reads) << "R" << int(c.index);
        if (c.index < 0x0C || c.index >= 0x10) {
            // Nothing else moved: no other register took the write.
            EXPECT_EQ(timingOf(m), timing) << "R" << int(c.index);
            for (uint8_t i = 0; i < 4; ++i) {
                m.out8(0x3D4, static_cast<uint8_t>(12 + i));
                EXPECT_EQ(m.in8(0x3D5), addresses[i]) << "R" << int(c.index);
            }
        }
    }
}

// How often a status bit rises over a stretch of virtual time, by polling as programs do.
int risingEdges(Machine& m, uint16_t port, uint8_t bit, Nanos duration) {
    const Nanos end = m.now() + duration;
    int edges = 0;
    m.waitPort(port, bit, 0);
    for (;;) {
        m.waitPort(port, bit, bit);
        if (m.now() >= end) return edges;
        ++edges;
        m.waitPort(port, bit, 0);
    }
}

TEST(DisplayCards, StatusBitsFollowTheBeam) {
    struct Case {
        AdapterKind kind;
        bool herculesGraphics;
        uint16_t port;
        double frameHz;
        int bit0Rises;        // a frame: every displayed line (CGA), every line (mono cards)
        uint8_t verticalBit;  // 0: the card shows no vertical retrace
        double retraceUs;     // the vertical sync: 16 lines
    };
    const Case cases[] = {
        // 14.318 MHz / (912 dots x 262 lines).
        {AdapterKind::Cga, false, 0x3DA, 59.92, 200, 0x08, 16 * 912 / 14.31818},
        // 16.257 MHz / (882 dots x 370 lines).
        {AdapterKind::Mda, false, 0x3BA, 49.82, 370, 0x00, 0},
        // 16 MHz / (864 dots x 370 lines) in graphics, (882 x 370) in text.
        {AdapterKind::Hercules, true, 0x3BA, 50.05, 370, 0x80, 16 * 864 / 16.0},
        {AdapterKind::Hercules, false, 0x3BA, 49.03, 370, 0x80, 16 * 882 / 16.0},
    };
    for (const Case& c : cases) {
        Machine m(on(c.kind));
        const test::TimeLimit limit(m, 10);
        if (c.herculesGraphics) herculesGraphics(m);
        SCOPED_TRACE(::testing::Message() << adapterTraits(c.kind).name << " "
                                          << (c.herculesGraphics ? "graphics" : "text"));
        // Frames end at the end of each vertical retrace.
        waitFrames(m, 1);
        const Nanos frameStart = m.now();
        waitFrames(m, 1);
        const Nanos frame = m.now() - frameStart;
        EXPECT_NEAR(static_cast<double>(kNsPerSecond) / frame, c.frameHz, 0.01);
        EXPECT_EQ(risingEdges(m, c.port, 0x01, frame - 2 * kNsPerUs), c.bit0Rises);
        if (!c.verticalBit) continue;
        // Retraces counted over one virtual second, as a program would count them.
        const uint64_t frames = m.framesCompleted();
        EXPECT_NEAR(risingEdges(m, c.port, c.verticalBit, kNsPerSecond), c.frameHz, 1.0);
        EXPECT_NEAR(static_cast<double>(m.framesCompleted() - frames), c.frameHz, 1.5);
        m.waitPort(c.port, c.verticalBit, c.verticalBit);
        const Nanos retraceStart = m.now();
        m.waitPort(c.port, c.verticalBit, 0);
        // Each wait returns up to one poll (1 us) after its edge.
        EXPECT_NEAR((m.now() - retraceStart) / 1000.0, c.retraceUs, 1.5);
    }
}

TEST(DisplayCards, PollingPredictionMatchesPlainPolling) {
    struct Case {
        AdapterKind kind;
        uint16_t port;
        uint8_t mask, value;
    };
    const Case cases[] = {
        // On the CGA bit 0 is also set all through the vertical retrace.
        {AdapterKind::Cga, 0x3DA, 0x01, 0x00},      {AdapterKind::Cga, 0x3DA, 0x01, 0x01},
        {AdapterKind::Cga, 0x3DA, 0x08, 0x08},      {AdapterKind::Cga, 0x3DA, 0x08, 0x00},
        {AdapterKind::Cga, 0x3DA, 0x09, 0x09},      {AdapterKind::Cga, 0x3DA, 0x09, 0x01},
        {AdapterKind::Mda, 0x3BA, 0x01, 0x01},      {AdapterKind::Mda, 0x3BA, 0x01, 0x00},
        {AdapterKind::Mda, 0x3BA, 0x81, 0x01},      {AdapterKind::Hercules, 0x3BA, 0x80, 0x80},
        {AdapterKind::Hercules, 0x3BA, 0x80, 0x00}, {AdapterKind::Hercules, 0x3BA, 0x81, 0x81},
        {AdapterKind::Hercules, 0x3BA, 0x81, 0x80}, {AdapterKind::Hercules, 0x3BA, 0x81, 0x00},
        {AdapterKind::Hercules, 0x3BA, 0x01, 0x01},
    };
    for (const Case& c : cases) {
        Machine fast(on(c.kind)), slow(on(c.kind));
        const test::TimeLimit fastLimit(fast, 10);
        const test::TimeLimit slowLimit(slow, 10);
        for (int i = 0; i < 5; ++i) {
            fast.waitPort(c.port, c.mask, c.value);
            while ((slow.in8(c.port) & c.mask) != c.value) {
            }
            ASSERT_EQ(fast.now(), slow.now()) << adapterTraits(c.kind).name << " mask "
                                              << int(c.mask) << " value " << int(c.value);
            fast.elapse(3333);
            slow.elapse(3333);
        }
    }
}

TEST(DisplayCards, InsaneTimingRegistersNeitherCrashNorStall) {
    struct Case {
        const char* what;
        std::array<uint8_t, 10> r;  // R0-R9
    };
    const Case cases[] = {
        {"all zero", {}},
        {"all ones", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"display and sync past the totals",
         {0x10, 0x50, 0x40, 0x0F, 0x03, 0x00, 0x60, 0x70, 0, 0}},
    };
    for (AdapterKind kind : {AdapterKind::Cga, AdapterKind::Mda, AdapterKind::Hercules}) {
        for (const Case& c : cases) {
            Machine m(on(kind));
            SCOPED_TRACE(::testing::Message() << adapterTraits(kind).name << ": " << c.what);
            for (uint8_t i = 0; i < c.r.size(); ++i) crtcWrite(m, i, c.r[i]);
            const CrtcTiming& t = timingOf(m);
            EXPECT_GE(t.horizontalTotal, 2);
            EXPECT_GE(t.verticalTotal, 2);
            EXPECT_LE(t.horizontalDisplay, t.horizontalTotal);
            EXPECT_LE(t.verticalDisplay, t.verticalTotal);
            // Frames go on, and so do the pulses programs wait for: a stall would run into
            // the deadline. The slowest of these frames lasts 0.6 s.
            const test::TimeLimit limit(m, 10);
            const uint16_t status = static_cast<uint16_t>(crtcPort(kind) + 6);
            const uint8_t pulse = kind == AdapterKind::Cga ? 0x08 : 0x01;
            for (int i = 0; i < 3; ++i) {
                m.waitPort(status, pulse, pulse);
                m.waitPort(status, pulse, 0);
            }
            const uint64_t frames = m.framesCompleted();
            m.elapse(2 * kNsPerSecond);
            EXPECT_GE(m.framesCompleted(), frames + 3);
            Frame f;
            m.display().render(f);
            EXPECT_GE(f.width, 1);
            EXPECT_EQ(f.pixels.size(), static_cast<size_t>(f.width) * f.height);
            m.display().textSnapshot();
        }
    }
}

// ---- The CGA's own pictures ----------------------------------------------------------------

TEST(CgaText, CellsShowGlyphsInRgbiColoursAndBlink) {
    struct Case {
        uint8_t ch, attr;
        Rgb fg, bg;
        bool blinks;
    };
    const Rgb black{0, 0, 0}, blue{0, 0, 0xAA}, yellow{0xFF, 0xFF, 0x55}, brown{0xAA, 0x55, 0},
        white{0xFF, 0xFF, 0xFF}, red{0xAA, 0, 0};
    const Case cases[] = {
        {'A', 0x1E, yellow, blue, false}, {'g', 0x06, brown, black, false},
        {0xC4, 0x4F, white, red, false},   // no ninth column on 8-dot cells
        {0xDC, 0x8F, white, black, true},  // bit 7 blinks the foreground
        {0xDC, 0xCF, white, red, true},    // and limits the background to 0-7
    };
    Machine m(on(AdapterKind::Cga));
    const test::TimeLimit limit(m, 10);
    test::writeTextRow1(m, 0xB8000, cases);
    // While blinking text shows, then 16 frames later while it does not.
    waitForBlinkOn(m, kAttributeBlinkFrames);
    for (bool blinkOff : {false, true}) {
        Frame f;
        m.display().render(f);
        ASSERT_EQ(f.width, 640);
        ASSERT_EQ(f.height, 200);
        for (int i = 0; i < 5; ++i) {
            const Case& c = cases[i];
            const Rgb fg = blinkOff && c.blinks ? c.bg : c.fg;
            ASSERT_TRUE(test::cellShows(f, {8, 8, false}, i, 1, c.ch, fg, c.bg))
                << "cell " << i << " blink " << blinkOff;
        }
        waitFrames(m, kAttributeBlinkFrames);
    }
    // With blinking off, bit 7 brightens the background instead (the upper half of the
    // lower half block).
    m.out8(0x3D8, 0x09);
    Frame f;
    m.display().render(f);
    EXPECT_EQ(f.at(3 * 8, 8), (Rgb{0x55, 0x55, 0x55}));
    EXPECT_EQ(f.at(4 * 8, 8), (Rgb{0xFF, 0x55, 0x55}));
    EXPECT_EQ(f.at(4 * 8, 8 + 7), white);
    // Video disabled: black.
    m.out8(0x3D8, 0x21);
    m.display().render(f);
    EXPECT_EQ(std::count(f.pixels.begin(), f.pixels.end(), 0), 640 * 200);
}

TEST(CgaText, CursorBlinksOnItsLines) {
    Machine m(on(AdapterKind::Cga));
    const test::TimeLimit limit(m, 10);
    call(m, 0x10, Regs{.ax = 0x0200, .dx = 0x0102});  // row 1, column 2
    waitForBlinkOn(m, kCursorBlinkFrames);
    Frame f;
    m.display().render(f);
    const Rgb grey{0xAA, 0xAA, 0xAA}, black{0, 0, 0};
    EXPECT_EQ(f.at(2 * 8 + 3, 8 + 5), black);  // above the cursor lines 6-7
    EXPECT_EQ(f.at(2 * 8 + 3, 8 + 6), grey);
    EXPECT_EQ(f.at(2 * 8 + 3, 8 + 7), grey);
    EXPECT_EQ(f.at(3 * 8 + 3, 8 + 7), black);  // only in its own cell
    waitFrames(m, kCursorBlinkFrames);
    m.display().render(f);
    EXPECT_EQ(f.at(2 * 8 + 3, 8 + 7), black);
    // Blink mode 01 in R10 hides it.
    waitFrames(m, kCursorBlinkFrames);
    crtcWrite(m, 0x0A, 0x26);
    m.display().render(f);
    EXPECT_EQ(f.at(2 * 8 + 3, 8 + 7), black);
}

TEST(CgaGraphics, LinesInterleaveAcrossTheTwoBanks) {
    struct Pixel {
        int x, y;
        Rgb colour;
    };
    struct Case {
        const char* what;
        uint8_t modeControl, colourSelect;
        std::vector<std::pair<uint16_t, uint8_t>> bytes;  // offset in B800h, value
        int width;
        std::vector<Pixel> pixels;
    };
    const Rgb white{0xFF, 0xFF, 0xFF}, black{0, 0, 0};
    const Case cases[] = {
        {"mode 06h",
         0x1E,
         0x3F,
         {{0x0000, 0x80}, {0x2000, 0x40}, {0x0050, 0x01}, {0x2050, 0x80}, {0x1F3F, 0x01}},
         640,
         {{0, 0, white},
          {1, 0, black},
          {1, 1, white},
          {0, 1, black},
          {7, 2, white},
          {0, 2, black},
          {0, 3, white},
          {639, 198, white}}},
        {"320 dots, bright cyan, magenta and white on blue",
         0x0A,
         0x31,
         {{0x0000, 0x1B}, {0x2000, 0xC0}},
         320,
         {{0, 0, {0, 0, 0xAA}},
          {1, 0, {0x55, 0xFF, 0xFF}},
          {2, 0, {0xFF, 0x55, 0xFF}},
          {3, 0, white},
          {0, 1, white}}},
        {"320 dots, colour burst off: cyan, red, white",
         0x0E,
         0x00,
         {{0x0000, 0x1B}},
         320,
         {{1, 0, {0, 0xAA, 0xAA}}, {2, 0, {0xAA, 0, 0}}, {3, 0, {0xAA, 0xAA, 0xAA}}}},
    };
    for (const Case& c : cases) {
        Machine m(on(AdapterKind::Cga));
        setMode(m, 0x06);
        m.out8(0x3D8, c.modeControl);
        m.out8(0x3D9, c.colourSelect);
        for (const auto& [offset, value] : c.bytes) m.memory().write8(0xB8000 + offset, value);
        Frame f;
        m.display().render(f);
        SCOPED_TRACE(c.what);
        ASSERT_EQ(f.width, c.width);
        ASSERT_EQ(f.height, 200);
        EXPECT_FALSE(m.display().textSnapshot().has_value());
        for (const Pixel& p : c.pixels) {
            EXPECT_EQ(f.at(p.x, p.y), p.colour) << p.x << "," << p.y;
        }
    }
}

TEST(CgaGraphics, BiosPixelsLandOnTheInterleavedLines) {
    Machine m(on(AdapterKind::Cga));
    setMode(m, 0x06);
    call(m, 0x10, Regs{.ax = 0x0C01, .cx = 9, .dx = 3});  // odd line 3: bank 2000h, row 1
    EXPECT_EQ(m.memory().read8(0xB8000 + 0x2000 + 80 + 1), 0x40);
    EXPECT_EQ(call(m, 0x10, Regs{.ax = 0x0D00, .cx = 9, .dx = 3}).al(), 1);
    EXPECT_EQ(call(m, 0x10, Regs{.ax = 0x0D00, .cx = 9, .dx = 2}).al(), 0);
    call(m, 0x10, Regs{.ax = 0x0C81, .cx = 9, .dx = 3});  // bit 7: XOR
    EXPECT_EQ(m.memory().read8(0xB8000 + 0x2000 + 80 + 1), 0x00);
}

}  // namespace
}  // namespace pc
