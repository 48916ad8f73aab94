#include "picshow/picshow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>

#include "dos/dos.h"
#include "support.h"

namespace {

using pc::kNsPerMs;
using pc::kNsPerSecond;

// A small picture of our own: a distinct palette, rows numbered by their colour.
struct TestBlocks {
    std::vector<uint8_t> picture = std::vector<uint8_t>(768 + 64000);
    std::vector<uint8_t> text;
    TestBlocks() {
        for (int i = 0; i < 768; ++i) picture[i] = static_cast<uint8_t>((i * 7) & 0x3F);
        for (int y = 0; y < 200; ++y)
            std::fill_n(picture.begin() + 768 + y * 320, 320, static_cast<uint8_t>(y + 1));
        text.assign(4000, 0);
        for (int i = 0; i < 4000; i += 2) {
            text[i] = static_cast<uint8_t>('A' + (i / 2) % 26);
            text[i + 1] = 0x1E;
        }
        text.push_back(0x63);
        text.push_back(0x00);
    }
    picshow::Blocks blocks() const { return {picture, text}; }
};

struct Outcome {
    int exitCode = -1;
    pc::Nanos endTime = 0;
};

// Every run here ends within 5 s of virtual time; one that waits for ever fails at the limit.
Outcome runPicshow(pc::Machine& m, const picshow::Blocks& blocks) {
    m.dos().createProcess("");
    const pc::test::TimeLimit limit(m, 60);
    Outcome o;
    try {
        picshow::run(m, blocks);
    } catch (const pc::ProgramExit& e) {
        o.exitCode = e.code;
    }
    o.endTime = m.now();
    return o;
}

void keyAt(pc::Machine& m, pc::Nanos t, pc::ScanKey key = pc::test::kSpace) {
    m.events().schedule(t, [&m, key] {
        m.keyboard().keyDown(key);
        m.keyboard().keyUp(key);
    });
}

std::vector<uint8_t> vram(pc::Machine& m) {
    std::vector<uint8_t> v(64000);
    for (uint32_t i = 0; i < 64000; ++i) v[i] = m.display().peekMemory(0xA0000 + i);
    return v;
}

TEST(Picshow, ShowsPaletteThenPictureThenWaitsForTheKey) {
    const TestBlocks data;
    pc::Machine m;
    std::vector<uint8_t> beforeCopy, shown;
    std::array<uint8_t, 768> dacBeforeCopy{};
    // About 10 ms in, the palette is loaded but the picture waits for the third retrace.
    m.events().schedule(10 * kNsPerMs, [&] {
        beforeCopy = vram(m);
        dacBeforeCopy = m.display().dacSnapshot();
    });
    m.events().schedule(500 * kNsPerMs, [&] { shown = vram(m); });
    keyAt(m, kNsPerSecond);
    runPicshow(m, data.blocks());
    EXPECT_TRUE(
        std::all_of(beforeCopy.begin(), beforeCopy.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(dacBeforeCopy.begin(), dacBeforeCopy.end(), data.picture.begin()));
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), data.picture.begin() + 768));
}

// Samples the screen every 0.5 ms and counts, at each sample, the retraces ended since the
// palette call returned: the picture must appear right after the third and not before.
TEST(Picshow, PictureAppearsAfterExactlyThreeRetracesFollowingThePalette) {
    const TestBlocks data;
    pc::Machine m;
    std::optional<uint64_t> framesAtPalette;
    const pc::FarPtr bios = m.vector(0x10);
    m.setVector(0x10, m.dos().installCode([&](pc::Regs& r) {
        const bool palette = r.ax == 0x1012;
        m.callFar(bios, r);
        if (palette) framesAtPalette = m.framesCompleted();
    }));
    struct Sample {
        uint64_t retracesSincePalette;
        bool pictureShown;
    };
    std::vector<Sample> samples;
    for (pc::Nanos t = kNsPerMs / 2; t < 120 * kNsPerMs; t += kNsPerMs / 2) {
        m.events().schedule(t, [&] {
            if (!framesAtPalette) return;
            samples.push_back({m.framesCompleted() - *framesAtPalette,
                               m.display().peekMemory(0xA0000 + 64000 - 1) != 0});
        });
    }
    keyAt(m, kNsPerSecond);
    runPicshow(m, data.blocks());
    ASSERT_TRUE(framesAtPalette.has_value());
    int before = 0, after = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.retracesSincePalette);
        EXPECT_EQ(s.pictureShown, s.retracesSincePalette >= 3);
        (s.retracesSincePalette >= 3 ? after : before) += 1;
    }
    EXPECT_GT(before, 50);  // three frames of about 14.3 ms each were sampled
    EXPECT_GT(after, 50);
}

TEST(Picshow, WipesFromTheBottomWithTwoHundredWaits) {
    const TestBlocks data;
    pc::Machine m;
    std::vector<uint32_t> waits;
    const pc::FarPtr bios = m.vector(0x15);
    m.setVector(0x15, m.dos().installCode([&](pc::Regs& r) {
        if (r.ah() == 0x86) waits.push_back((uint32_t{r.cx} << 16) | r.dx);
        m.callFar(bios, r);
    }));
    std::vector<uint8_t> midWipe;
    m.events().schedule(1 * kNsPerSecond + 880 * kNsPerMs,
                        [&] { midWipe = vram(m); });  // ~100 rows
    keyAt(m, kNsPerSecond);
    const Outcome o = runPicshow(m, data.blocks());
    EXPECT_EQ(waits, std::vector<uint32_t>(200, 8000));
    // Each 8000 us wait lasts 9 periods of the 1024 Hz clock, at least 1.6 s in all.
    EXPECT_GE(o.endTime - kNsPerSecond, 1600 * kNsPerMs);
    EXPECT_LE(o.endTime - kNsPerSecond, 1800 * kNsPerMs);
    // Half way: the bottom rows are cleared, the top ones untouched.
    ASSERT_EQ(midWipe.size(), 64000u);
    EXPECT_EQ(midWipe[199 * 320], 0);
    EXPECT_EQ(midWipe[0], 1);
    const auto cleared = std::count(midWipe.begin(), midWipe.end(), 0);
    EXPECT_NEAR(static_cast<double>(cleared) / 320, 100, 3);
}

TEST(Picshow, KeysBeforeThePictureStayQueuedAndLaterKeysStayInTheBuffer) {
    const TestBlocks data;
    pc::Machine m;
    keyAt(m, 0);  // typed before the picture: read at once
    keyAt(m, 100 * kNsPerMs, pc::test::kEsc);
    keyAt(m, 900 * kNsPerMs, pc::test::kA);
    const Outcome o = runPicshow(m, data.blocks());
    // Picture at about 3 frames, then straight into the 1.76 s wipe.
    EXPECT_LT(o.endTime, 1850 * kNsPerMs);
    EXPECT_EQ(pc::test::bufferedKeys(m), 2);
    EXPECT_EQ(pc::test::call(m, 0x16, 0x0000).ax, 0x011B);
}

// The key is read with the plain service (int 16h AH=00h), which drops keystrokes only the
// enhanced keyboard has: they must not start the wipe.
TEST(Picshow, ReadsTheKeyAsThePlainKeyboardServiceDoes) {
    struct Case {
        const char* name;
        pc::ScanKey key;
        bool startsTheWipe;
    };
    const Case cases[] = {
        {"F11", pc::ScanKey{0x57}, false},
        {"F12", pc::ScanKey{0x58}, false},
        {"grey Up", pc::ScanKey{0x48, true}, true},
        {"F1", pc::ScanKey{0x3B}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestBlocks data;
        pc::Machine m;
        std::vector<uint8_t> atOneSecond;
        keyAt(m, 300 * kNsPerMs, c.key);
        m.events().schedule(kNsPerSecond, [&] { atOneSecond = vram(m); });
        keyAt(m, 2 * kNsPerSecond);  // a Space, for the cases where the first key is dropped
        const Outcome o = runPicshow(m, data.blocks());
        ASSERT_EQ(atOneSecond.size(), 64000u);
        const bool wiping = atOneSecond[199 * 320] == 0;
        EXPECT_EQ(wiping, c.startsTheWipe);
        const pc::Nanos wipeStart = c.startsTheWipe ? 300 * kNsPerMs : 2 * kNsPerSecond;
        EXPECT_GE(o.endTime - wipeStart, 1600 * kNsPerMs);
        EXPECT_LE(o.endTime - wipeStart, 1800 * kNsPerMs);
        // A key taken as the picture's key leaves the Space behind; a dropped one does not.
        EXPECT_EQ(pc::test::bufferedKeys(m), c.startsTheWipe ? 1 : 0);
    }
}

// The cursor the CRT controller shows, not only the one the BIOS data area records.
TEST(Picshow, TheVisibleCursorEndsOnRow22Column1) {
    const TestBlocks data;
    pc::Machine m;
    keyAt(m, 0);
    runPicshow(m, data.blocks());
    const std::optional<pc::TextSnapshot> text = m.display().textSnapshot();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->cursorRow, 22);
    EXPECT_EQ(text->cursorColumn, 1);
    m.out8(0x3D4, 0x0E);
    const int high = m.in8(0x3D5);
    m.out8(0x3D4, 0x0F);
    const int low = m.in8(0x3D5);
    EXPECT_EQ((high << 8) | low, 22 * 80 + 1);
}

TEST(Picshow, LeavesTheTextScreenCursorAndExitCode) {
    const TestBlocks data;
    pc::Machine m;
    keyAt(m, 0);
    const Outcome o = runPicshow(m, data.blocks());
    EXPECT_EQ(o.exitCode, 0x63);  // the terminator byte left in AL
    for (uint32_t i = 0; i < 4002; ++i) ASSERT_EQ(m.memory().read8(0xB8000 + i), data.text[i]) << i;
    EXPECT_EQ(pc::test::bdaByte(m, pc::bda::kCursorPositions), 1);
    EXPECT_EQ(pc::test::bdaByte(m, pc::bda::kCursorPositions + 1), 22);
    EXPECT_EQ(pc::test::call(m, 0x10, 0x0F00).al(), 0x03);
}

TEST(Picshow, EarlyTerminatorAtAnyOffsetEndsTheCopy) {
    for (size_t at :
         {size_t{100}, size_t{101}}) {  // a character 63h on 00h, or an attribute 63h before 00h
        TestBlocks data;
        data.text[at] = 0x63;
        data.text[at + 1] = 0x00;
        pc::Machine m;
        keyAt(m, 0);
        runPicshow(m, data.blocks());
        EXPECT_EQ(m.memory().read8(0xB8000 + static_cast<uint32_t>(at)), 0x63);
        EXPECT_EQ(m.memory().read8(0xB8000 + static_cast<uint32_t>(at) + 1), 0x00);
        // Past the pair the screen is as the mode set left it.
        const uint32_t next = 0xB8000 + static_cast<uint32_t>(at) + 2;
        EXPECT_EQ(m.memory().read16(next + (next & 1)), 0x0720);
        EXPECT_EQ(m.memory().read8(0xB8000 + 3998), ' ');
    }
}

TEST(Picshow, BuiltInBlocksHaveTheirShape) {
    const picshow::Blocks b = picshow::builtInBlocks();
    ASSERT_EQ(b.picture.size(), 64768u);
    ASSERT_EQ(b.text.size(), 4002u);
    EXPECT_EQ(b.text[4000], 0x63);
    EXPECT_EQ(b.text[4001], 0x00);
    EXPECT_TRUE(
        std::all_of(b.picture.begin(), b.picture.begin() + 768, [](uint8_t c) { return c <= 63; }));
    for (size_t i = 0; i + 1 < 4000; ++i)
        ASSERT_FALSE(b.text[i] == 0x63 && b.text[i + 1] == 0x00) << i;
}

}  // namespace
