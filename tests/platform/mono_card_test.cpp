// The MDA and the Hercules card: the monochrome attributes, the Hercules card's graphics,
// second page and vertical sync bit.

#include "video/mono_card.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/frame.h"
#include "mc6845_card_support.h"
#include "support.h"
#include "video/text_glyphs.h"

namespace pc {
namespace {

using test::call;
using test::crtcWrite;
using test::herculesGraphics;
using test::on;
using test::setMode;
using test::waitForBlinkOn;
using test::waitFrames;

const Rgb kBlack{0, 0, 0};

TEST(MonoStatus, VerticalSyncBitChangesOnlyOnTheHercules) {
    // A detection loop: watch bit 7 of 3BAh for a whole timer tick.
    struct Case {
        AdapterKind kind;
        int minRises, maxRises;  // 55 ms at 49 frames a second: two or three
    };
    const Case cases[] = {{AdapterKind::Hercules, 2, 3}, {AdapterKind::Mda, 0, 0}};
    for (const Case& c : cases) {
        Machine m(on(c.kind));
        const test::TimeLimit limit(m, 10);
        const auto ticks = [&m] { return m.memory().read32(bda::at(bda::kTickCount)); };
        const uint32_t first = ticks();
        while (ticks() == first) m.idle();
        const uint32_t tick = ticks();
        int rises = 0, polls = 0, hsyncPolls = 0;
        uint8_t seen = 0;
        bool last = m.in8(0x3BA) & 0x80;
        while (ticks() == tick) {
            const uint8_t v = m.in8(0x3BA);
            seen |= v;
            ++polls;
            if (v & 0x01) ++hsyncPolls;
            if ((v & 0x80) && !last) ++rises;
            last = v & 0x80;
        }
        SCOPED_TRACE(adapterTraits(c.kind).name);
        EXPECT_NEAR(polls, 54925, 10);  // one tick of 1 us polls
        EXPECT_GE(rises, c.minRises);
        EXPECT_LE(rises, c.maxRises);
        EXPECT_EQ(seen & 0x7E, 0);  // only the two sync bits ever change
        // The horizontal sync: 15 of 98 character clocks (MDA) of every line.
        EXPECT_NEAR(static_cast<double>(hsyncPolls) / polls, 15.0 / 98, 0.01);
    }
}

TEST(Hercules, GraphicsThroughItsRegistersAndBackToText) {
    Machine m(on(AdapterKind::Hercules));
    herculesGraphics(m);
    m.out8(0x3B8, 0x02);  // display off first: black
    Frame f;
    m.display().render(f);
    ASSERT_EQ(f.width, 720);
    ASSERT_EQ(f.height, 348);
    EXPECT_EQ(std::count(f.pixels.begin(), f.pixels.end(), 0), 720 * 348);
    m.out8(0x3B8, 0x0A);

    struct Pixel {
        int x, y;
        uint32_t offset;  // (y & 3) x 2000h + (y >> 2) x 90 + (x >> 3)
        uint8_t bit;
    };
    const Pixel lit[] = {
        {0, 0, 0x0000, 0x80},
        {9, 1, 0x2001, 0x40},
        {0, 4, 90, 0x80},
        {17, 6, 0x4000 + 90 + 2, 0x40},
        {719, 347, 0x6000 + 86 * 90 + 89, 0x01},
    };
    for (const Pixel& p : lit) m.memory().write8(0xB0000 + p.offset, p.bit);
    m.display().render(f);
    ASSERT_EQ(f.width, 720);
    ASSERT_EQ(f.height, 348);
    const Rgb green = f.at(0, 0);
    EXPECT_NE(green, kBlack);
    for (const Pixel& p : lit) EXPECT_EQ(f.at(p.x, p.y), green) << p.x << "," << p.y;
    EXPECT_EQ(std::count(f.pixels.begin(), f.pixels.end(), f.pixels[0]),
              static_cast<std::ptrdiff_t>(std::size(lit)));
    EXPECT_FALSE(m.display().textSnapshot().has_value());

    // Back to text as programs do it, then the BIOS's mode 07h.
    static constexpr uint8_t kText[12] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                          0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};
    m.out8(0x3BF, 0x00);
    m.out8(0x3B8, 0x20);
    for (uint8_t i = 0; i < 12; ++i) crtcWrite(m, i, kText[i]);
    for (uint32_t a = 0xB0000; a < 0xB8000; a += 2) m.memory().write16(a, 0x0720);
    m.out8(0x3B8, 0x28);
    setMode(m, 0x07);
    m.memory().write16(0xB0000 + 2 * (80 + 1), 0x0F00 | 0xDB);  // a bright block at 1,1
    m.display().render(f);
    ASSERT_EQ(f.width, 720);
    ASSERT_EQ(f.height, 350);
    EXPECT_NE(f.at(9 + 4, 14 + 5), kBlack);
    EXPECT_EQ(f.at(9 + 4, 5), kBlack);
    const std::optional<TextSnapshot> text = m.display().textSnapshot();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->columns, 80);
    EXPECT_EQ(text->rows, 25);
    EXPECT_EQ(text->characters[81], 0xDB);
    EXPECT_EQ(text->characters[100], ' ');
}

TEST(Hercules, PageOneOnlyWithSwitchBitOne) {
    struct Case {
        uint8_t config, modeControl;
        bool page1Memory;  // B8000h holds what is written there
        bool page1Shown;
    };
    const Case cases[] = {
        {0x01, 0x8A, false, false},  // page 1 selected but not enabled: page 0 shows
        {0x03, 0x8A, true, true},
        {0x03, 0x0A, true, false},
    };
    for (const Case& c : cases) {
        Machine m(on(AdapterKind::Hercules));
        herculesGraphics(m, c.config);
        m.memory().write8(0xB0000, 0xF0);
        m.memory().write8(0xB8000, 0x0F);
        m.out8(0x3B8, c.modeControl);
        SCOPED_TRACE(::testing::Message()
                     << "3BFh=" << int(c.config) << " 3B8h=" << int(c.modeControl));
        EXPECT_EQ(m.memory().read8(0xB8000), c.page1Memory ? 0x0F : 0xFF);
        EXPECT_EQ(m.display().vramDump()[0x8000], c.page1Memory ? 0x0F : 0x00);
        Frame f;
        m.display().render(f);
        EXPECT_EQ(f.at(0, 0) == kBlack, c.page1Shown);  // page 0 lights 0-3, page 1 4-7
        EXPECT_EQ(f.at(4, 0) == kBlack, !c.page1Shown);
    }
}

TEST(MonoText, AttributesShowAsOnTheMonochromeDisplay) {
    enum Shade { K, N, B };  // black, normal, bright
    struct Case {
        uint8_t ch, attr;
        Shade fg, bg;
        bool underline, blinks;
        uint8_t snapshotAttr;  // as a reader of the final screen gets it
    };
    const Case cases[] = {
        {'A', 0x07, N, K, false, false, 0x07},
        {0xC4, 0x0F, B, K, false, false, 0x0F},  // the ninth column continues the line
        {0xB3, 0x07, N, K, false, false, 0x07},  // and stays dark elsewhere
        {'A', 0x70, K, N, false, false, 0x70},   // reverse
        {'A', 0x01, N, K, true, false, 0x01},    // underlined on line 13
        {'A', 0x09, B, K, true, false, 0x09},
        {'A', 0x00, K, K, false, false, 0x00},  // invisible
        {'A', 0x08, K, K, false, false, 0x00},
        {'A', 0x80, K, K, false, false, 0x00},
        {'A', 0x88, K, K, false, false, 0x00},
        {'A', 0x1F, B, K, false, false, 0x0F},  // colour backgrounds mean nothing here
        {0xDB, 0x87, N, K, false, true, 0x87},  // blinking
    };
    for (AdapterKind kind : {AdapterKind::Mda, AdapterKind::Hercules}) {
        Machine m(on(kind));
        const test::TimeLimit limit(m, 10);
        test::writeTextRow1(m, 0xB0000, cases);
        waitForBlinkOn(m, kAttributeBlinkFrames);
        for (bool blinkOff : {false, true}) {
            Frame f;
            m.display().render(f);
            ASSERT_EQ(f.width, 720);
            ASSERT_EQ(f.height, 350);
            const Rgb shade[3] = {kBlack, f.palette[1], f.palette[2]};
            ASSERT_NE(shade[N], kBlack);
            ASSERT_NE(shade[N], shade[B]);
            for (size_t i = 0; i < std::size(cases); ++i) {
                const Case& c = cases[i];
                const Rgb fg = shade[blinkOff && c.blinks ? c.bg : c.fg];
                ASSERT_TRUE(test::cellShows(f, {9, 14, true}, static_cast<int>(i), 1, c.ch, fg,
                                            shade[c.bg], c.underline))
                    << adapterTraits(kind).name << " attribute " << int(c.attr) << " blink "
                    << blinkOff;
            }
            waitFrames(m, kAttributeBlinkFrames);
        }
        const std::optional<TextSnapshot> text = m.display().textSnapshot();
        ASSERT_TRUE(text.has_value());
        for (size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(text->attributes[80 + i], cases[i].snapshotAttr) << int(cases[i].attr);
        }
        EXPECT_EQ(text->colours[0x0], kBlack);
        EXPECT_EQ(text->colours[0x8], kBlack);
        EXPECT_EQ(text->colours[0x7], text->colours[0x1]);
        EXPECT_NE(text->colours[0x7], text->colours[0xF]);
        EXPECT_NE(text->colours[0x7], kBlack);
        EXPECT_EQ(text->cursorRow, 24);
    }
}

TEST(MonoText, CursorTakesTheLinesOfItsRegisters) {
    Machine m(on(AdapterKind::Mda));
    const test::TimeLimit limit(m, 10);
    call(m, 0x10, Regs{.ax = 0x0200, .dx = 0x0102});  // row 1, column 2
    waitForBlinkOn(m, kCursorBlinkFrames);
    Frame f;
    m.display().render(f);
    // Mode 07h's cursor covers lines 11 and 12 of the 14.
    const int x = 2 * 9 + 4;
    EXPECT_EQ(f.at(x, 14 + 10), kBlack);
    EXPECT_NE(f.at(x, 14 + 11), kBlack);
    EXPECT_NE(f.at(x, 14 + 12), kBlack);
    EXPECT_EQ(f.at(x, 14 + 13), kBlack);
    waitFrames(m, kCursorBlinkFrames);
    m.display().render(f);
    EXPECT_EQ(f.at(x, 14 + 11), kBlack);
}

}  // namespace
}  // namespace pc
