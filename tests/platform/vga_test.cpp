#include "video/vga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "host/frame.h"
#include "support.h"
#include "video/vga_registers.h"

namespace pc {
namespace {

using test::call;
using test::setMode;

uint8_t crtcRead(Machine& m, uint8_t index) {
    m.out8(vga::kCrtcIndexPort, index);
    return m.in8(vga::kCrtcDataPort);
}

void crtcWrite(Machine& m, uint8_t index, uint8_t value) {
    m.out8(vga::kCrtcIndexPort, index);
    m.out8(vga::kCrtcDataPort, value);
}

int lineCompare(Machine& m) {
    return crtcRead(m, 0x18) | ((crtcRead(m, 0x07) & 0x10) << 4) |
           ((crtcRead(m, 0x09) & 0x40) << 3);
}

TEST(VgaModeSet, ResetsMemoryDacCursorStartAndSplit) {
    struct Case {
        uint8_t mode;
        uint32_t memory;
        uint8_t evenByte, oddByte;  // what the cleared memory reads as
        int dacEntry;
        std::array<uint8_t, 3> dacColour;
        uint16_t videoModeInBda;
    };
    const Case cases[] = {
        {0x13, 0xA0000, 0x00, 0x00, 6, {0x2A, 0x15, 0x00}, 0x13},    // brown
        {0x13, 0xA0000, 0x00, 0x00, 200, {0x08, 0x08, 0x10}, 0x13},  // dim, half-saturated blue
        {0x03, 0xB8000, 0x20, 0x07, 0x14, {0x2A, 0x15, 0x00}, 0x03},
        {0x03, 0xB8000, 0x20, 0x07, 0x3F, {0x3F, 0x3F, 0x3F}, 0x03},
    };
    for (const Case& c : cases) {
        Machine m;
        setMode(m, c.mode);
        // Disturb everything the mode set must put back.
        for (uint32_t i = 0; i < 4000; ++i) m.memory().write8(c.memory + i, 0x5A);
        m.out8(vga::kDacWriteIndexPort, static_cast<uint8_t>(c.dacEntry));
        for (int i = 0; i < 3; ++i) m.out8(vga::kDacDataPort, 0x11);
        crtcWrite(m, 0x0C, 0x12);
        crtcWrite(m, 0x0D, 0x34);
        crtcWrite(m, 0x18, 0x10);
        call(m, 0x10, Regs{.ax = 0x0200, .dx = 0x0A0A});
        setMode(m, c.mode);

        SCOPED_TRACE(c.mode);
        EXPECT_EQ(m.memory().read8(c.memory + 100), c.evenByte);
        EXPECT_EQ(m.memory().read8(c.memory + 101), c.oddByte);
        const auto dac = m.display().dacSnapshot();
        EXPECT_EQ(dac[c.dacEntry * 3], c.dacColour[0]);
        EXPECT_EQ(dac[c.dacEntry * 3 + 1], c.dacColour[1]);
        EXPECT_EQ(dac[c.dacEntry * 3 + 2], c.dacColour[2]);
        EXPECT_EQ(crtcRead(m, 0x0C), 0);
        EXPECT_EQ(crtcRead(m, 0x0D), 0);
        EXPECT_EQ(lineCompare(m), 0x3FF);
        EXPECT_EQ(test::bdaWord(m, bda::kCursorPositions), 0);
        EXPECT_EQ(test::bdaWord(m, bda::kCursorShape), 0x0607);
        EXPECT_EQ(call(m, 0x10, 0x0F00).al(), c.videoModeInBda);
    }
}

TEST(VgaDac, KeepsLowSixBitsAndStepsAfterBlue) {
    Machine m;
    setMode(m, 0x13);
    m.out8(vga::kDacWriteIndexPort, 255);
    for (uint8_t v : {0xFF, 64, 0x2A, 1, 2, 3})
        m.out8(vga::kDacDataPort, v);  // 255 then wraps to 0
    m.out8(vga::kDacReadIndexPort, 255);
    std::vector<uint8_t> read;
    for (int i = 0; i < 6; ++i) read.push_back(m.in8(vga::kDacDataPort));
    EXPECT_EQ(read, (std::vector<uint8_t>{63, 0, 0x2A, 1, 2, 3}));
}

// The card keeps the red and green written to 3C9h aside and changes the entry when its
// blue arrives: until then frames, dumps and reads show the old colour.
TEST(VgaDac, AnEntryChangesOnlyWhenItsBlueIsWritten) {
    static constexpr uint8_t kEntry = 7;
    static constexpr std::array<uint8_t, 3> kColour = {0x3F, 0x20, 0x01};
    const auto pixelColour = [](Machine& m) {
        Frame f;
        m.display().render(f);
        return f.at(0, 0);
    };
    const auto writeComponents = [](Machine& m, int from, int to) {
        for (int i = from; i < to; ++i) m.out8(vga::kDacDataPort, kColour[i]);
    };
    const auto entryOf = [](const std::array<uint8_t, 768>& dac) {
        return std::array<uint8_t, 3>{dac[kEntry * 3], dac[kEntry * 3 + 1], dac[kEntry * 3 + 2]};
    };
    const auto freshScreen = [](Machine& m) {
        setMode(m, 0x13);
        m.memory().write8(0xA0000, kEntry);
    };
    Machine reference;
    freshScreen(reference);
    const Rgb oldColour = pixelColour(reference);
    const std::array<uint8_t, 3> oldEntry = entryOf(reference.display().dacSnapshot());
    reference.out8(vga::kDacWriteIndexPort, kEntry);
    writeComponents(reference, 0, 3);
    const Rgb newColour = pixelColour(reference);
    ASSERT_NE(newColour, oldColour);

    for (int written = 1; written < 3; ++written) {
        SCOPED_TRACE(written);
        Machine m;
        const test::TimeLimit limit(m, 1);
        freshScreen(m);
        m.out8(vga::kDacWriteIndexPort, kEntry);
        writeComponents(m, 0, written);
        EXPECT_EQ(pixelColour(m), oldColour);
        EXPECT_EQ(entryOf(m.display().dacSnapshot()), oldEntry);
        writeComponents(m, written, 3);
        EXPECT_EQ(pixelColour(m), newColour);
        EXPECT_EQ(entryOf(m.display().dacSnapshot()), kColour);

        // Read back through the ports before the blue: the old colour.
        Machine r;
        const test::TimeLimit readLimit(r, 1);
        freshScreen(r);
        r.out8(vga::kDacWriteIndexPort, kEntry);
        writeComponents(r, 0, written);
        r.out8(vga::kDacReadIndexPort, kEntry);
        std::array<uint8_t, 3> read{};
        for (uint8_t& v : read) v = r.in8(vga::kDacDataPort);
        EXPECT_EQ(read, oldEntry);
    }
}

TEST(VgaDac, BiosBlockWriteAndReadThroughMemory) {
    Machine m;
    setMode(m, 0x13);
    const uint32_t table = 0x20000;
    for (uint32_t i = 0; i < 6; ++i) m.memory().write8(table + i, static_cast<uint8_t>(0x40 + i));
    call(m, 0x10, Regs{.ax = 0x1012, .bx = 10, .cx = 2, .dx = 0, .es = 0x2000});
    const Regs one = call(m, 0x10, Regs{.ax = 0x1015, .bx = 11});
    EXPECT_EQ(one.dh(), 0x03);  // 43h keeps its low six bits
    EXPECT_EQ(one.ch(), 0x04);
    EXPECT_EQ(one.cl(), 0x05);
    call(m, 0x10, Regs{.ax = 0x1017, .bx = 10, .cx = 2, .dx = 0x100, .es = 0x2000});
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(m.memory().read8(table + 0x100 + i), i);
}

// Mode 13h's default colours, written out from the rules of the real card: the 16 CGA
// colours, a grey ramp, then three brightness groups of three saturation steps of 24 hues
// each, and black at the end.
std::array<std::array<uint8_t, 3>, 256> expectedMode13Dac() {
    std::array<std::array<uint8_t, 3>, 256> dac{};
    for (int i = 0; i < 16; ++i) {
        const uint8_t bright = (i & 8) ? 0x15 : 0x00;
        const auto component = [&](int bit) {
            return static_cast<uint8_t>(((i & bit) ? 0x2A : 0x00) + bright);
        };
        dac[i] = {component(4), component(2), component(1)};
    }
    dac[6] = {0x2A, 0x15, 0x00};  // brown, not dark yellow
    const uint8_t greys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                               0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
    for (int i = 0; i < 16; ++i) dac[16 + i] = {greys[i], greys[i], greys[i]};
    // The five levels a component takes around the hue circle, lowest to highest, for each
    // brightness (3Fh, 1Ch, 10h) and saturation (full, half, low).
    const uint8_t levels[3][3][5] = {
        {{0x00, 0x10, 0x1F, 0x2F, 0x3F},
         {0x1F, 0x27, 0x2F, 0x37, 0x3F},
         {0x2D, 0x31, 0x36, 0x3A, 0x3F}},
        {{0x00, 0x07, 0x0E, 0x15, 0x1C},
         {0x0E, 0x11, 0x15, 0x18, 0x1C},
         {0x14, 0x16, 0x18, 0x1A, 0x1C}},
        {{0x00, 0x04, 0x08, 0x0C, 0x10},
         {0x08, 0x0A, 0x0C, 0x0E, 0x10},
         {0x0B, 0x0C, 0x0D, 0x0F, 0x10}},
    };
    // Around the circle from blue: red rises to magenta, blue falls to red, green rises to
    // yellow, red falls to green, blue rises to cyan, green falls back towards blue.
    for (int group = 0; group < 3; ++group) {
        for (int step = 0; step < 3; ++step) {
            const uint8_t* l = levels[group][step];
            for (int hue = 0; hue < 24; ++hue) {
                const int phase = hue / 4, k = hue % 4;
                int r = 0, g = 0, b = 0;
                switch (phase) {
                    case 0:
                        r = k, g = 0, b = 4;
                        break;
                    case 1:
                        r = 4, g = 0, b = 4 - k;
                        break;
                    case 2:
                        r = 4, g = k, b = 0;
                        break;
                    case 3:
                        r = 4 - k, g = 4, b = 0;
                        break;
                    case 4:
                        r = 0, g = 4, b = k;
                        break;
                    default:
                        r = 0, g = 4 - k, b = 4;
                        break;
                }
                dac[32 + group * 72 + step * 24 + hue] = {l[r], l[g], l[b]};
            }
        }
    }
    for (int i = 248; i < 256; ++i) dac[i] = {0, 0, 0};
    return dac;
}

TEST(VgaDac, Mode13DefaultPaletteHasEveryStandardColour) {
    const auto expected = expectedMode13Dac();
    // A few entries as a person reads them off the real card.
    EXPECT_EQ(expected[6], (std::array<uint8_t, 3>{0x2A, 0x15, 0x00}));
    EXPECT_EQ(expected[15], (std::array<uint8_t, 3>{0x3F, 0x3F, 0x3F}));
    EXPECT_EQ(expected[40], (std::array<uint8_t, 3>{0x3F, 0x00, 0x00}));   // bright red
    EXPECT_EQ(expected[200], (std::array<uint8_t, 3>{0x08, 0x08, 0x10}));  // dim pale blue
    Machine m;
    setMode(m, 0x03);  // something else first, so the mode set must load all of it
    setMode(m, 0x13);
    const auto dac = m.display().dacSnapshot();
    for (int i = 0; i < 256; ++i) {
        const std::array<uint8_t, 3> seen = {dac[i * 3], dac[i * 3 + 1], dac[i * 3 + 2]};
        EXPECT_EQ(seen, expected[i]) << "entry " << i;
    }
    // The same colours come back through the BIOS.
    const Regs r = call(m, 0x10, Regs{.ax = 0x1015, .bx = 200});
    EXPECT_EQ(r.dh(), 0x08);
    EXPECT_EQ(r.ch(), 0x08);
    EXPECT_EQ(r.cl(), 0x10);
}

// Polls the status port as programs do and reports when each wait returned.
struct RetraceTimes {
    Nanos retraceStart, retraceEnd, nextRetraceStart, blankStart, blankEnd;
};

RetraceTimes measure(Machine& m) {
    RetraceTimes t{};
    m.waitPort(vga::kInputStatus1Port, 8, 0);
    m.waitPort(vga::kInputStatus1Port, 8, 8);
    t.retraceStart = m.now();
    m.waitPort(vga::kInputStatus1Port, 8, 0);
    t.retraceEnd = m.now();
    // Active display begins; then the first horizontal blank of the frame.
    m.waitPort(vga::kInputStatus1Port, 1, 0);
    m.waitPort(vga::kInputStatus1Port, 1, 1);
    t.blankStart = m.now();
    m.waitPort(vga::kInputStatus1Port, 1, 0);
    t.blankEnd = m.now();
    m.waitPort(vga::kInputStatus1Port, 8, 8);
    t.nextRetraceStart = m.now();
    return t;
}

TEST(VgaTiming, RetraceAndBlankingFollowTheBeam) {
    struct Case {
        uint8_t mode;
        double frameUs, retraceUs, blankUs;
    };
    // 449 lines of 800 dots at 25.175 MHz (13h) or 900 dots at 28.322 MHz (03h); the retrace
    // is 2 lines, the horizontal blank 18 character clocks.
    const Case cases[] = {{0x13, 14268.1, 63.56, 5.72}, {0x03, 14267.9, 63.56, 5.72}};
    for (const Case& c : cases) {
        Machine m;
        const test::TimeLimit limit(m, 30);
        setMode(m, c.mode);
        const RetraceTimes t = measure(m);
        SCOPED_TRACE(c.mode);
        // Each poll takes one microsecond, so a wait returns up to 1 us after the edge.
        EXPECT_NEAR((t.nextRetraceStart - t.retraceStart) / 1000.0, c.frameUs, 1.0);
        EXPECT_NEAR((t.retraceEnd - t.retraceStart) / 1000.0, c.retraceUs, 1.0);
        EXPECT_NEAR((t.blankEnd - t.blankStart) / 1000.0, c.blankUs, 1.0);
        // Frames are counted at every retrace end: about 70.086 a second.
        const uint64_t before = m.framesCompleted();
        m.elapse(10 * kNsPerSecond);
        EXPECT_NEAR(static_cast<double>(m.framesCompleted() - before), 700.86, 1.0);
    }
}

// Input status 1 read at chosen points of the beam in mode 13h: 100 character clocks of 8
// dots a line, the horizontal blank from character 80 up to 98, 449 lines with the
// vertical retrace on lines 412 and 413.
TEST(VgaTiming, StatusBitsChangeOnTheExactCharacterClock) {
    struct Case {
        int line, character;
        uint8_t status;
    };
    const Case cases[] = {
        {0, 0, 0},    {10, 79, 0},  {10, 80, 1},  {10, 81, 1},  {10, 97, 1},  {10, 98, 0},
        {10, 99, 0},  {11, 0, 0},   {200, 79, 0}, {200, 80, 1}, {200, 97, 1}, {200, 98, 0},
        {399, 79, 0}, {399, 80, 1}, {399, 98, 0}, {400, 0, 1},  {400, 50, 1}, {411, 99, 1},
        {412, 0, 9},  {412, 50, 9}, {413, 99, 9}, {414, 0, 1},  {448, 99, 1},
    };
    Machine m;
    const test::TimeLimit limit(m, 1);
    setMode(m, 0x13);
    const Beam& beam = static_cast<Vga&>(m.display()).beam();
    ASSERT_EQ(beam.timing().dotClockHz, 25'175'000);
    const int64_t lineDots = 800;
    const int64_t frameDots = lineDots * 449;
    for (const Case& c : cases) {
        // The case's point in the first frame where it still lies ahead, sampled in the
        // middle of its character.
        const int64_t inFrame = c.line * lineDots + c.character * 8 + 4;
        const int64_t now = mulDivFloor(m.now() - beam.epoch(), 25'175'000, kNsPerSecond);
        const int64_t frame = (now - inFrame) / frameDots + 1;
        const Nanos at =
            beam.epoch() + mulDivCeil(frame * frameDots + inFrame, kNsPerSecond, 25'175'000);
        ASSERT_GT(at, m.now());
        m.elapse(at - m.now());
        EXPECT_EQ(m.in8(vga::kInputStatus1Port) & 0x09, c.status)
            << "line " << c.line << " character " << c.character;
    }
}

TEST(VgaTiming, PollingPredictionMatchesPlainPolling) {
    // The shortcut waitPort takes must land exactly where a plain read loop lands.
    for (uint8_t mask : {1, 8, 9}) {
        for (uint8_t value : {0, 1, 8, 9}) {
            // Retrace without blanking never happens: a loop waiting for it never ends.
            if ((value & mask) != value || (mask == 9 && value == 8)) continue;
            Machine fast, slow;
            const test::TimeLimit fastLimit(fast, 10);
            const test::TimeLimit slowLimit(slow, 10);
            setMode(fast, 0x13);
            setMode(slow, 0x13);
            for (int i = 0; i < 5; ++i) {
                fast.waitPort(vga::kInputStatus1Port, mask, value);
                while ((slow.in8(vga::kInputStatus1Port) & mask) != value) {
                }
                ASSERT_EQ(fast.now(), slow.now()) << int(mask) << " " << int(value);
                fast.elapse(3333);
                slow.elapse(3333);
            }
        }
    }
}

// Renders with rows of memory holding their own row number, to see which row shows where.
Frame renderRows(Machine& m, uint16_t start, int compare) {
    setMode(m, 0x13);
    for (uint32_t y = 0; y < 204; ++y) {
        for (uint32_t x = 0; x < 320; ++x)
            m.memory().write8(0xA0000 + ((y * 320 + x) & 0xFFFF), static_cast<uint8_t>(y));
    }
    crtcWrite(m, 0x0C, static_cast<uint8_t>(start >> 8));
    crtcWrite(m, 0x0D, static_cast<uint8_t>(start));
    crtcWrite(m, 0x18, static_cast<uint8_t>(compare));
    // Bit 8 lives in the overflow register, which the protect bit leaves writable for it.
    m.out8(vga::kCrtcIndexPort, 0x07);
    const uint8_t overflow = m.in8(vga::kCrtcDataPort);
    m.out8(vga::kCrtcDataPort, static_cast<uint8_t>((overflow & ~0x10) | ((compare >> 4) & 0x10)));
    m.out8(vga::kCrtcIndexPort, 0x09);
    const uint8_t maxScan = m.in8(vga::kCrtcDataPort);
    m.out8(vga::kCrtcDataPort, static_cast<uint8_t>((maxScan & ~0x40) | ((compare >> 3) & 0x40)));
    m.elapse(40 * kNsPerMs);  // the start address is taken at a retrace
    Frame f;
    m.display().render(f);
    return f;
}

TEST(VgaDisplay, LineCompareShowsMemoryFromOffsetZeroBelowIt) {
    struct Case {
        uint16_t start;
        int compare;
        int row;
        uint8_t shows;
    };
    const Case cases[] = {
        {0, 0x3FF, 199, 199},                   // no split
        {0, 399, 199, 199},                     // 399 and above: no split
        {320 / 4, 0x3FF, 0, 1},                 // start address one row down (in 4-byte units)
        {320 / 4, 199, 99, 100},                // above the split: from the start address
        {320 / 4, 199, 100, 0},                 // below it: memory from offset 0
        {320 / 4, 199, 150, 50}, {0, 0, 1, 0},  // split at the top
        {0, 0, 199, 198},
    };
    for (const Case& c : cases) {
        Machine m;
        const test::TimeLimit limit(m, 10);
        const Frame f = renderRows(m, c.start, c.compare);
        ASSERT_EQ(f.width, 320);
        ASSERT_EQ(f.height, 200);
        EXPECT_EQ(f.pixels[static_cast<size_t>(c.row) * 320 + 7], c.shows)
            << "start " << c.start << " compare " << c.compare << " row " << c.row;
    }
}

// A new start address shows from the next vertical retrace on, not from the moment it is
// written: until the retrace begins every frame still shows the old one.
TEST(VgaDisplay, StartAddressTakesEffectAtTheStartOfTheVerticalRetrace) {
    Machine m;
    const test::TimeLimit limit(m, 1);
    renderRows(m, 0, 0x3FF);
    const auto topRow = [&m] {
        Frame f;
        m.display().render(f);
        return f.pixels[7];
    };
    ASSERT_EQ(topRow(), 0);
    // In the displayed lines, well away from the retrace.
    m.waitPort(vga::kInputStatus1Port, 8, 8);
    m.waitPort(vga::kInputStatus1Port, 8, 0);
    m.elapse(2 * kNsPerMs);
    const auto setStart = [&m](uint16_t start) {
        crtcWrite(m, 0x0C, static_cast<uint8_t>(start >> 8));
        crtcWrite(m, 0x0D, static_cast<uint8_t>(start));
    };
    setStart(320 * 5 / 4);  // five rows down
    EXPECT_EQ(topRow(), 0) << "at once";
    // The vertical blank has begun (line 406), the retrace not yet (line 412).
    m.waitPort(vga::kInputStatus1Port, 1, 0);
    m.waitPort(vga::kInputStatus1Port, 9, 1);
    m.elapse(7 * 31778);
    ASSERT_EQ(m.in8(vga::kInputStatus1Port) & 9, 1);
    EXPECT_EQ(topRow(), 0) << "just before the retrace";
    m.waitPort(vga::kInputStatus1Port, 8, 8);
    EXPECT_EQ(topRow(), 5) << "as the retrace begins";
    // Changed again during the retrace: the latch waits for the next one.
    setStart(320 * 9 / 4);
    EXPECT_EQ(topRow(), 5) << "during the retrace";
    m.waitPort(vga::kInputStatus1Port, 8, 0);
    EXPECT_EQ(topRow(), 5) << "after the retrace";
    m.waitPort(vga::kInputStatus1Port, 8, 8);
    EXPECT_EQ(topRow(), 9) << "at the next retrace";
}

TEST(VgaDisplay, StartAddressPastTheChainedMemoryShowsClearedPlanes) {
    // Start address 7FFFh, as a slide effect uses it: above the split the counter runs through
    // memory chain-4 writes never reach, so only what the mode set cleared shows there.
    Machine m;
    const test::TimeLimit limit(m, 10);
    const Frame f = renderRows(m, 0x7FFF, 199);
    EXPECT_EQ(f.pixels[10 * 320 + 100], 0);
    EXPECT_EQ(f.pixels[150 * 320 + 100], 50);  // below the split: row 50 from offset 0
}

TEST(VgaDisplay, ProtectedTimingRegistersIgnoreWritesButLineCompareBitPasses) {
    Machine m;
    setMode(m, 0x13);
    crtcWrite(m, 0x07, 0x00);  // try to clear every overflow bit
    EXPECT_EQ(crtcRead(m, 0x07), 0x1F & ~0x10);
    crtcWrite(m, 0x00, 0x00);
    EXPECT_EQ(crtcRead(m, 0x00), 0x5F);
}

TEST(VgaDisplay, FramesCarryExactDacColours) {
    Machine m;
    setMode(m, 0x13);
    call(m, 0x10, Regs{.ax = 0x1010, .bx = 5, .cx = 0x2001, .dx = 0x3F00});  // 63, 32, 1
    call(m, 0x10, Regs{.ax = 0x0C05, .cx = 10, .dx = 20});
    Frame f;
    m.display().render(f);
    EXPECT_EQ(f.at(10, 20), (Rgb{255, 130, 4}));
    EXPECT_EQ(f.at(11, 20), (Rgb{0, 0, 0}));
}

TEST(VgaDisplay, PixelServicesWrapInsideTheWindow) {
    Machine m;
    setMode(m, 0x13);
    call(m, 0x10, Regs{.ax = 0x0C07, .cx = 0xFFFF, .dx = 1});  // x = -1 on row 1: offset 319
    EXPECT_EQ(m.memory().read8(0xA0000 + 319), 7);
    call(m, 0x10, Regs{.ax = 0x0C09, .cx = 0, .dx = 205});  // row 205: offset 65600 - 65536
    EXPECT_EQ(m.memory().read8(0xA0000 + 64), 9);
    EXPECT_EQ(call(m, 0x10, Regs{.ax = 0x0D00, .cx = 64, .dx = 0}).al(), 9);
}

TEST(VgaText, NinthColumnBlinkAndCursor) {
    Machine m;
    const test::TimeLimit limit(m, 10);
    setMode(m, 0x03);
    const auto put = [&](int col, uint8_t ch, uint8_t attr) {
        m.memory().write8(0xB8000 + col * 2, ch);
        m.memory().write8(0xB8000 + col * 2 + 1, attr);
    };
    put(0, 0xC4, 0x0F);  // horizontal line: the ninth column continues it
    put(1, 0xB3, 0x0F);  // vertical line: outside C0h-DFh, the ninth column stays background
    put(2, 0xDB, 0x8E);  // blinking full block, yellow on black
    Frame f;
    m.display().render(f);
    ASSERT_EQ(f.width, 720);
    ASSERT_EQ(f.height, 400);
    const Rgb white{255, 255, 255}, black{0, 0, 0}, yellow{255, 255, 85};
    EXPECT_EQ(f.at(7, 7), white);
    EXPECT_EQ(f.at(8, 7), white);  // ─ joins its neighbour
    EXPECT_EQ(f.at(9 + 4, 7), white);
    EXPECT_EQ(f.at(9 + 8, 7), black);
    EXPECT_EQ(f.at(18 + 3, 8), yellow);
    // 16 frames later the blinking cell shows its background.
    const uint64_t first = m.framesCompleted();
    while (m.framesCompleted() < first + 16) m.idle();
    m.display().render(f);
    EXPECT_EQ(f.at(18 + 3, 8), black);
    // The cursor at row 0, column 0 underlines the cell on lines 13-14 while it is on.
    const Rgb underline = f.at(3, 13);
    const uint64_t second = m.framesCompleted();
    while (m.framesCompleted() < second + 8) m.idle();
    m.display().render(f);
    EXPECT_NE(f.at(3, 13), underline);
}

// Which scan lines of its cell the cursor lights, over both halves of its blink, for shapes
// set through int 10h AH=01h. Shapes within 0-7 are moved to the 16-line cell the way the
// BIOS emulates a CGA cursor: lines 4 and up move down by 7.
TEST(VgaText, CursorLightsExactlyTheLinesOfItsShape) {
    struct Case {
        uint16_t shape;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {0x0607, {13, 14}},                                            // the mode set's underline
        {0x0E0F, {14, 15}},                                            // past 7: taken as it is
        {0x0007, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},  // a full block
        {0x0003, {0, 1, 2, 3}},                                        // the upper half stays
        {0x0405, {11, 12}},
        {0x0000, {0}},
        {0x0F0F, {15}},
        {0x080C, {8, 9, 10, 11, 12}},
        {0x0E00, {}},  // start below end: no cursor at all
        {0x0700, {}},
        {0x2607, {}},  // the disable bit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.shape);
        Machine m;
        const test::TimeLimit limit(m, 10);
        setMode(m, 0x03);
        call(m, 0x10, Regs{.ax = 0x0200, .dx = 0x0305});  // row 3, column 5
        call(m, 0x10, Regs{.ax = 0x0100, .cx = c.shape});
        std::vector<int> lit;
        for (int half = 0; half < 2; ++half) {
            const uint64_t from = m.framesCompleted();
            while (m.framesCompleted() < from + 8) m.idle();
            Frame f;
            m.display().render(f);
            ASSERT_EQ(f.width, 720);
            for (int line = 0; line < 16; ++line) {
                const int y = 3 * 16 + line;
                const Rgb first = f.at(5 * 9, y);
                for (int d = 0; d < 9; ++d) ASSERT_EQ(f.at(5 * 9 + d, y), first) << line;
                // Every other cell holds a blank on black.
                EXPECT_EQ(f.at(4 * 9, y), (Rgb{0, 0, 0}));
                if (first != Rgb{0, 0, 0} && std::find(lit.begin(), lit.end(), line) == lit.end())
                    lit.push_back(line);
            }
        }
        std::sort(lit.begin(), lit.end());
        EXPECT_EQ(lit, c.lines);
    }
}

}  // namespace
}  // namespace pc
