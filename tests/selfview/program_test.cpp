// selfview from start to exit on fresh machines: outcomes per display, the picture in video
// memory, the waits and the keys they leave.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "devices/keyboard.h"
#include "dos/dos.h"
#include "selfview/selfview.h"
#include "selfview/texts.h"
#include "support.h"
#include "test_containers.h"
#include "video/display_adapter.h"

namespace selfview {
namespace {

using pc::AdapterKind;

struct Outcome {
    int exitCode = -1;
    uint8_t modeAfter = 0;
    std::string screen;  // the text screen, rows joined with '\n', blanks trimmed
    std::vector<uint8_t> vram;
    pc::Nanos took = 0;
    uint32_t ticks = 0;  // timer ticks from start to exit
    int keysLeft = 0;
};

std::string screenText(pc::Machine& m) {
    const std::optional<pc::TextSnapshot> s = m.display().textSnapshot();
    if (!s) return {};
    std::string text;
    for (int r = 0; r < s->rows; ++r) {
        std::string row(s->characters.begin() + r * s->columns,
                        s->characters.begin() + (r + 1) * s->columns);
        row.erase(row.find_last_not_of(' ') + 1);
        text += row + "\n";
    }
    return text;
}

// Runs selfview with `tail` on `m` until it ends; Space is pressed and released at each of
// `keySeconds` (virtual seconds). Returns the exit code.
int runOn(pc::Machine& m, const std::string& tail, const std::vector<uint8_t>& container,
          const std::vector<double>& keySeconds = {}) {
    m.dos().createProcess(tail);
    for (const double t : keySeconds) {
        m.events().schedule(static_cast<pc::Nanos>(t * pc::kNsPerSecond), [&m] {
            m.keyboard().keyDown(pc::ScanKey{0x39});
            m.keyboard().keyUp(pc::ScanKey{0x39});
        });
    }
    const pc::test::TimeLimit limit(m, 300);  // the longest run waits 99 s
    int exitCode = -1;
    try {
        run(m, container);
    } catch (const pc::ProgramExit& e) {
        exitCode = e.code;
    }
    return exitCode;
}

// Runs selfview with `tail` on a fresh machine with the given card.
Outcome runSelfview(AdapterKind kind, const std::string& tail,
                    const std::vector<uint8_t>& container, std::vector<double> keySeconds = {}) {
    pc::Machine m(pc::MachineConfig{kind});
    const uint32_t ticksBefore = m.memory().read32(pc::bda::at(pc::bda::kTickCount));
    Outcome o;
    o.exitCode = runOn(m, tail, container, keySeconds);
    o.took = m.now();
    o.ticks = m.memory().read32(pc::bda::at(pc::bda::kTickCount)) - ticksBefore;
    o.modeAfter = pc::test::call(m, 0x10, 0x0F00).al();
    o.screen = screenText(m);
    o.vram = m.display().vramDump();
    o.keysLeft = pc::test::bufferedKeys(m);
    return o;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SelfviewProgram, EachDisplayEndsAsItShould) {
    const std::vector<uint8_t> picture = makeContainer(test::stripedPicture());
    struct Case {
        AdapterKind kind;
        const char* tail;
        int exitCode;
        uint8_t modeAfter;
        const char* says;  // on the text screen afterwards ("" for nothing in particular)
    };
    const Case cases[] = {
        {AdapterKind::Vga, "", 0, 0x03, ""},
        {AdapterKind::Vga, "/DIS", 0, 0x13, ""},
        {AdapterKind::Trident, "", 0, 0x03, ""},  // detected as a VGA
        {AdapterKind::Paradise, "/PAR /DIS", 0, 0x5F, ""},
        {AdapterKind::Tseng, "/tng/dis", 0, 0x2E, ""},
        {AdapterKind::Ega, "", 2, 0x03, "Inappropriate video card."},
        {AdapterKind::Cga, "", 2, 0x03, "Inappropriate video card."},
        {AdapterKind::Hercules, "", 2, 0x07, "Inappropriate video card."},
        {AdapterKind::Vga, "/HER", 2, 0x03, "Inappropriate video card."},
        {AdapterKind::Mda, "", 1, 0x07, "No graphics card available"},
        {AdapterKind::VgaMono, "", 1, 0x07, "No graphics card available"},
        {AdapterKind::Vga, "?", 0, 0x03, "Command line display overrides:"},
        {AdapterKind::Vga, "/VER /DIS", 0, 0x03, "SELFVIEW 1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(pc::adapterTraits(c.kind).name) + " '" + c.tail + "'");
        const Outcome o = runSelfview(c.kind, c.tail, picture, {1.0});
        EXPECT_EQ(o.exitCode, c.exitCode);
        EXPECT_EQ(o.modeAfter, c.modeAfter);
        EXPECT_TRUE(contains(o.screen, c.says)) << o.screen;
    }
}

TEST(SelfviewProgram, MessagesCarryTheHelpAndVersionWhereTheyBelong) {
    const std::vector<uint8_t> picture = makeContainer(test::stripedPicture());
    const Outcome none = runSelfview(AdapterKind::Mda, "", picture);
    EXPECT_TRUE(contains(none.screen, "No graphics card available\n       Command line display"));
    EXPECT_TRUE(contains(none.screen, "\t/KEY - Allows /Wnn switch") ||
                contains(none.screen, "/KEY - Allows /Wnn switch to be interrupted by a keypress"));
    EXPECT_FALSE(contains(none.screen, "SELFVIEW 1.0"));
    const Outcome help = runSelfview(AdapterKind::Vga, "/CGA?", picture);
    EXPECT_TRUE(contains(help.screen, "Command line display overrides:"));
    EXPECT_TRUE(contains(help.screen, "SELFVIEW 1.0"));
    EXPECT_EQ(help.took, runSelfview(AdapterKind::Vga, "?", picture).took);
    const Outcome version = runSelfview(AdapterKind::Vga, "/VER", picture);
    EXPECT_FALSE(contains(version.screen, "Command line display overrides:"));
}

TEST(SelfviewProgram, ThePictureLandsInVideoMemory) {
    const std::vector<uint8_t> picture = makeContainer(test::stripedPicture());
    // Mode 13h: line y is colour y + 1 across its 320 bytes.
    const Outcome vga = runSelfview(AdapterKind::Vga, "/DIS", picture, {1.0});
    for (const int y : {0, 1, 99, 199}) {
        for (const int x : {0, 160, 319}) {
            EXPECT_EQ(vga.vram[static_cast<size_t>(y) * 320 + x], y + 1) << x << "," << y;
        }
    }
    // A chipset: the first 320 bytes of the first 200 of 480 lines of 640. Line 102 starts at
    // FF00h of bank 0 and runs on into bank 1 after 256 bytes.
    for (const AdapterKind kind :
         {AdapterKind::Paradise, AdapterKind::Ati, AdapterKind::Trident, AdapterKind::Tseng}) {
        SCOPED_TRACE(pc::adapterTraits(kind).name);
        static const char* const kOption[] = {"/PAR/DIS", "/ATI/DIS", "/TRI/DIS", "/TNG/DIS"};
        const Outcome o = runSelfview(
            kind, kOption[static_cast<int>(kind) - static_cast<int>(AdapterKind::Paradise)],
            picture, {1.0});
        ASSERT_EQ(o.exitCode, 0);
        for (const int y : {0, 101, 102, 103, 199}) {
            for (const int x : {0, 255, 256, 319}) {
                EXPECT_EQ(o.vram[static_cast<size_t>(y) * 640 + x], y + 1) << x << "," << y;
            }
            EXPECT_EQ(o.vram[static_cast<size_t>(y) * 640 + 320], 0) << y;
        }
        EXPECT_EQ(o.vram[200 * 640], 0);
    }
}

TEST(SelfviewProgram, AWiderTallerPictureIsCutAtTheScreensEdges) {
    const test::TestPicture source = test::stripedPicture(330, 210);
    const std::vector<uint8_t> picture = makeContainer(source);
    // Mode 13h: 320 bytes of each line, 200 lines; the rest of the window stays as it was.
    const Outcome vga = runSelfview(AdapterKind::Vga, "/DIS", picture, {1.0});
    EXPECT_EQ(vga.vram[319], 1);
    EXPECT_EQ(vga.vram[320], 2);  // line 1 starts where line 0 was cut
    EXPECT_EQ(vga.vram[199 * 320 + 319], 200);
    EXPECT_EQ(vga.vram[200 * 320], 0);
    // A chipset's 640-byte lines take all 330.
    const Outcome paradise = runSelfview(AdapterKind::Paradise, "/PAR/DIS", picture, {1.0});
    EXPECT_EQ(paradise.vram[329], 1);
    EXPECT_EQ(paradise.vram[330], 0);
    EXPECT_EQ(paradise.vram[209 * 640 + 329], 210);
}

TEST(SelfviewProgram, The256ColourPaletteGoesToTheDacAtAQuarter) {
    const test::TestPicture source = test::stripedPicture();
    for (const auto& [kind, tail] :
         {std::pair{AdapterKind::Vga, "/DIS"}, std::pair{AdapterKind::Tseng, "/TNG/DIS"}}) {
        SCOPED_TRACE(pc::adapterTraits(kind).name);
        pc::Machine m(pc::MachineConfig{kind});
        runOn(m, tail, makeContainer(source), {1.0});
        const auto dac = m.display().dacSnapshot();
        for (int i = 0; i < 768; ++i) ASSERT_EQ(dac[i], source.palette[i] / 4) << i;
    }
}

TEST(SelfviewProgram, TimedWaitsCountEighteenTicksASecond) {
    const std::vector<uint8_t> picture = makeContainer(test::stripedPicture());
    struct Case {
        const char* tail;
        uint32_t ticks;
    };
    for (const Case c : {Case{"/W05", 90}, Case{"/W99", 1782}, Case{"/W1", 18}}) {
        SCOPED_TRACE(c.tail);
        const Outcome o = runSelfview(AdapterKind::Vga, c.tail, picture);
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_GE(o.ticks, c.ticks);
        EXPECT_LE(o.ticks, c.ticks + 1);  // the drawing may straddle one more tick
    }
}

TEST(SelfviewProgram, KeysEndTheWaitsAsAskedAndStayWhereTheyShould) {
    const std::vector<uint8_t> picture = makeContainer(test::stripedPicture());
    struct Case {
        const char* tail;
        double keyAt;
        double endsNear;  // virtual seconds
        int keysLeft;
    };
    const Case cases[] = {
        {"/W05 /KEY", 1.0, 1.0, 1},  // cut short within a tick; the key stays in the buffer
        {"/W05", 1.0, 4.95, 1},      // not cut short; the key stays as well
        {"", 2.0, 2.0, 0},           // the key wait takes its key
        {"/KEY", 2.0, 2.0, 0},       // /KEY alone changes nothing
        {"/W00", 0.0, 0.0, 0},       // a key pressed before the end of the drawing ends at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        const Outcome o = runSelfview(AdapterKind::Vga, c.tail, picture, {c.keyAt});
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.keysLeft, c.keysLeft);
        EXPECT_NEAR(static_cast<double>(o.took) / pc::kNsPerSecond, c.endsNear, 0.06);
    }
}

TEST(SelfviewProgram, StreamOffsetIsRoundedAndWrittenBack) {
    for (const uint16_t stored : {uint16_t{0x0345}, uint16_t{0x0350}}) {
        test::TestPicture source = test::stripedPicture();
        source.storedStreamOffset = stored;
        pc::Machine m;
        runOn(m, "/W01", makeContainer(source));
        // The container is the first block in the program's memory.
        const uint32_t base = (pc::Dos::kPspSegment + 0x10) * 16u;
        EXPECT_EQ(m.memory().read16(base + kStreamOffsetField), 0x0350);
    }
}

pc::Frame frameAfter(AdapterKind kind, const std::string& tail, const std::vector<uint8_t>& c,
                     std::vector<uint8_t>* planes = nullptr) {
    pc::Machine m(pc::MachineConfig{kind});
    runOn(m, tail, c, {1.0});
    if (planes) *planes = m.display().planesDump();
    pc::Frame f;
    m.display().render(f);
    return f;
}

// 16x2, four planes: pixels 0-7 of line 0 colour 1, 8-15 colour 2; line 1 all colour 3.
test::TestPicture planarPicture(int16_t encoding) {
    test::TestPicture source;
    source.width = 16;
    source.height = 2;
    source.bytesPerLine = 0;  // not read for planar pictures
    source.bitsPerPixel = 4;
    source.encoding = encoding;
    const std::vector<std::vector<uint8_t>> planeLines = {
        {0xFF, 0x00}, {0x00, 0xFF}, {0x00, 0x00}, {0x00, 0x00},  // line 0, planes 0-3
        {0xFF, 0xFF}, {0xFF, 0xFF}, {0x00, 0x00}, {0x00, 0x00},  // line 1
    };
    for (const auto& plane : planeLines) {
        for (const uint8_t b : plane) {
            if (encoding == kRunLengthEncoding) source.stream.push_back(0xC1);  // FFh needs a run
            source.stream.push_back(b);
        }
    }
    // Palette entries chosen on the EGA's level boundaries: 51|52, 119|120, 187|188.
    const uint8_t colours[4][3] = {{0, 0, 0}, {51, 52, 255}, {119, 120, 187}, {188, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 3; ++c) source.palette[i * 3 + c] = colours[i][c];
    }
    return source;
}

TEST(SelfviewProgram, PlanarPicturesGoThroughTheMapMaskWithEachCardsPalette) {
    for (const int16_t encoding : {kRunLengthEncoding, int16_t{0}}) {
        SCOPED_TRACE(encoding == kRunLengthEncoding ? "run-length" : "uncompressed");
        const std::vector<uint8_t> container = makeContainer(planarPicture(encoding));
        struct Case {
            AdapterKind kind;
            int width;
            pc::Rgb colour1, colour2, colour3;
        };
        const Case cases[] = {
            // EGA registers: levels 0/1/3 -> green low, blue both; 1/2/2; 3/0/0.
            {AdapterKind::Ega, 640, {0x00, 0x55, 0xFF}, {0x55, 0xAA, 0xAA}, {0xFF, 0x00, 0x00}},
            // VGA: the DAC gets each component divided by 4.
            {AdapterKind::Vga, 640, {0x30, 0x34, 0xFF}, {0x75, 0x79, 0xBA}, {0xBE, 0x00, 0x00}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(pc::adapterTraits(c.kind).name);
            std::vector<uint8_t> planes;
            const pc::Frame f = frameAfter(c.kind, "/DIS", container, &planes);
            ASSERT_EQ(f.width, c.width);
            EXPECT_EQ(f.at(0, 0), c.colour1);
            EXPECT_EQ(f.at(8, 0), c.colour2);
            EXPECT_EQ(f.at(15, 1), c.colour3);
            // The rest of each line keeps what the mode set left: colour 0.
            EXPECT_EQ(f.at(16, 0), (pc::Rgb{}));
            EXPECT_EQ(planes[0 * 65536 + 0], 0xFF);
            EXPECT_EQ(planes[1 * 65536 + 1], 0xFF);
            EXPECT_EQ(planes[2 * 65536 + 80], 0x00);
            EXPECT_EQ(planes[1 * 65536 + 81], 0xFF);
        }
    }
}

// Bytes lit at the start of line y of the staircase picture below.
int staircaseBytes(int y) {
    return y % 73 + 1;
}

// A monochrome picture 720 wide: line y lights its first staircaseBytes(y) bytes, except the
// last line, which is lit right across (past the edge of the narrower screens).
test::TestPicture staircasePicture(int16_t height) {
    test::TestPicture source;
    source.width = 720;
    source.height = height;
    source.bytesPerLine = 90;
    source.bitsPerPixel = 1;
    for (int y = 0; y < height; ++y) {
        const int lit = y + 1 == height ? 90 : staircaseBytes(y);
        test::appendRuns(source.stream, 0xFF, lit);
        if (lit < 90) test::appendRuns(source.stream, 0x00, 90 - lit);
    }
    return source;
}

TEST(SelfviewProgram, MonochromePicturesLandOnEachCardsLines) {
    struct Case {
        AdapterKind kind;
        int width, height;  // of the screen
        uint8_t modeAfterRestore;
    };
    const Case cases[] = {
        {AdapterKind::Hercules, 720, 348, 0x07},
        {AdapterKind::Cga, 640, 200, 0x03},
        {AdapterKind::Vga, 640, 480, 0x03},  // mode 12h, all four planes: colour 15
        {AdapterKind::Ega, 640, 350, 0x03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pc::adapterTraits(c.kind).name);
        // Each line starts at its own place in the card's interleaved banks; a line must
        // neither spill into another nor show past the screen's edge.
        const std::vector<uint8_t> small = makeContainer(staircasePicture(12));
        const pc::Frame f = frameAfter(c.kind, "/DIS", small);
        ASSERT_EQ(f.width, c.width);
        ASSERT_EQ(f.height, c.height);
        const pc::Rgb dark = f.at(c.width - 1, 0);
        const pc::Rgb lit = f.at(0, 0);
        ASSERT_NE(lit, dark);
        const auto expectStep = [&](const pc::Frame& frame, int y) {
            EXPECT_EQ(frame.at(8 * staircaseBytes(y) - 1, y), lit) << y;
            EXPECT_EQ(frame.at(8 * staircaseBytes(y), y), dark) << y;
        };
        for (int y = 0; y + 1 < 12; ++y) expectStep(f, y);
        EXPECT_EQ(f.at(c.width - 1, 11), lit);
        for (int y = 12; y < 16; ++y) EXPECT_EQ(f.at(0, y), dark) << y;

        // A picture taller than the screen is cut at its bottom line: the lines below it,
        // which would land in the banks' unshown ends or beyond, overwrite nothing shown.
        const pc::Frame tall = frameAfter(c.kind, "/DIS", makeContainer(staircasePicture(600)));
        for (int y = 0; y < 12; ++y) expectStep(tall, y);
        expectStep(tall, c.height - 1);

        const Outcome restored = runSelfview(c.kind, "", small, {1.0});
        EXPECT_EQ(restored.exitCode, 0);
        EXPECT_EQ(restored.modeAfter, c.modeAfterRestore);
    }
}

TEST(SelfviewProgram, EachDisplayTakesThePicturesItCanShow) {
    struct Case {
        AdapterKind kind;
        const char* tail;
        int16_t bitsPerPixel;
        int exitCode;
        uint8_t mode;  // left on the screen with /DIS
    };
    const Case cases[] = {
        {AdapterKind::Ega, "/DIS", 4, 0, 0x10},      {AdapterKind::Ega, "/DIS", 5, 2, 0x03},
        {AdapterKind::Vga, "/DIS", 4, 0, 0x12},      {AdapterKind::Vga, "/DIS", 5, 0, 0x13},
        {AdapterKind::Cga, "/DIS", 1, 0, 0x06},      {AdapterKind::Cga, "/DIS", 2, 2, 0x03},
        {AdapterKind::Hercules, "/DIS", 2, 2, 0x07}, {AdapterKind::Vga, "/DIS/PAR", 4, 0, 0x12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(pc::adapterTraits(c.kind).name) + " " + c.tail + " " +
                     std::to_string(c.bitsPerPixel) + " bits");
        test::TestPicture source = staircasePicture(4);
        source.bitsPerPixel = c.bitsPerPixel;
        const Outcome o = runSelfview(c.kind, c.tail, makeContainer(source), {1.0});
        EXPECT_EQ(o.exitCode, c.exitCode);
        EXPECT_EQ(o.modeAfter, c.mode);
    }
}

TEST(SelfviewProgram, HerculesGraphicsRunAtTheCardsFiftyFrames) {
    pc::Machine m(pc::MachineConfig{AdapterKind::Hercules});
    runOn(m, "/DIS /W01", makeContainer(staircasePicture(4)));
    // 16 MHz over 864 dots and 370 lines: 50.05 frames a second.
    const uint64_t before = m.framesCompleted();
    m.elapse(2 * pc::kNsPerSecond);
    EXPECT_EQ(m.framesCompleted() - before, 100u);
}

TEST(SelfviewProgram, PlanarDrawingLeavesEveryPlaneWritable) {
    pc::Machine m(pc::MachineConfig{AdapterKind::Vga});
    runOn(m, "/DIS /W01", makeContainer(planarPicture(kRunLengthEncoding)));
    m.out8(0x3C4, 0x02);
    EXPECT_EQ(m.in8(0x3C5), 0x0F);
}

}  // namespace
}  // namespace selfview
