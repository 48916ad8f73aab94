// The window front-end's arithmetic and key table, checked without a display.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "window/frame_changes.h"
#include "window/pacing.h"
#include "window/scancode_map.h"
#include "window/soft_scaler.h"

namespace pc::window {
namespace {

// Every virtual frame time below is a whole multiple of this, so frame k is due k * 14,268,123 ns
// after the first; 70 frames take 998,768,610 ns, just under a second.
constexpr Nanos kVgaPeriodNs = 14'268'123;  // 70.086 Hz

// ---- Keys ------------------------------------------------------------------------------

TEST(KeyTable, HostKeysGiveTheirScanCodes) {
    // An empty expected value means translateKey must give no scan code for that host key and
    // modifier state.
    struct Case {
        int sdl;
        bool ctrl, alt;
        std::optional<ScanKey> expected;
    };
    // Pause gives code 0x45 with its pause flag set, the same code as NumLock's make(0x45), so the
    // pause flag alone tells the two keys apart.
    const ScanKey pause{0x45, false, true};
    // Pairs such as Ctrl and RCtrl, Home and keypad 7, or Return and keypad Enter have the same
    // code and differ only in make versus e0, so each pair checks the extended flag as well as the
    // code.
    const Case cases[] = {
        {kSdlEscape, false, false, make(0x01)},
        {kSdl1, false, false, make(0x02)},
        {kSdl0, false, false, make(0x0B)},
        {kSdlBackspace, false, false, make(0x0E)},
        {kSdlTab, false, false, make(0x0F)},
        {kSdlQ, false, false, make(0x10)},
        {kSdlA, false, false, make(0x1E)},
        {kSdlM, false, false, make(0x32)},
        {kSdlZ, false, false, make(0x2C)},
        {kSdlReturn, false, false, make(0x1C)},
        {kSdlSpace, false, false, make(0x39)},
        {kSdlGrave, false, false, make(0x29)},
        {kSdlBackslash, false, false, make(0x2B)},
        {kSdlNonUsBackslash, false, false, make(0x56)},
        {kSdlCapsLock, false, false, make(0x3A)},
        {kSdlF1, false, false, make(0x3B)},
        {kSdlF10, false, false, make(0x44)},
        {kSdlF11, false, false, make(0x57)},
        {kSdlF12, false, false, make(0x58)},
        {kSdlLShift, false, false, make(0x2A)},
        {kSdlRShift, false, false, make(0x36)},
        {kSdlLCtrl, false, false, make(0x1D)},
        {kSdlRCtrl, false, false, e0(0x1D)},
        {kSdlLAlt, false, false, make(0x38)},
        {kSdlRAlt, false, false, e0(0x38)},
        {kSdlLGui, false, false, e0(0x5B)},
        {kSdlRGui, false, false, e0(0x5C)},
        {kSdlApplication, false, false, e0(0x5D)},
        {kSdlUp, false, false, e0(0x48)},
        {kSdlDown, false, false, e0(0x50)},
        {kSdlLeft, false, false, e0(0x4B)},
        {kSdlRight, false, false, e0(0x4D)},
        {kSdlInsert, false, false, e0(0x52)},
        {kSdlDelete, false, false, e0(0x53)},
        {kSdlHome, false, false, e0(0x47)},
        {kSdlEnd, false, false, e0(0x4F)},
        {kSdlPageUp, false, false, e0(0x49)},
        {kSdlPageDown, false, false, e0(0x51)},
        {kSdlNumLock, false, false, make(0x45)},
        {kSdlScrollLock, false, false, make(0x46)},
        {kSdlKpDivide, false, false, e0(0x35)},
        {kSdlKpMultiply, false, false, make(0x37)},
        {kSdlKpMinus, false, false, make(0x4A)},
        {kSdlKpPlus, false, false, make(0x4E)},
        {kSdlKpEnter, false, false, e0(0x1C)},
        {kSdlKp7, false, false, make(0x47)},
        {kSdlKp5, false, false, make(0x4C)},
        {kSdlKp1, false, false, make(0x4F)},
        {kSdlKp0, false, false, make(0x52)},
        {kSdlKpPeriod, false, false, make(0x53)},
        // Modifiers change only the keys a PC keyboard changes.
        {kSdlA, true, true, make(0x1E)},
        {kSdlPause, false, false, pause},
        {kSdlPause, true, false, e0(0x46)},
        {kSdlPrintScreen, false, false, e0(0x37)},
        {kSdlPrintScreen, false, true, make(0x54)},
        {kSdlHome, true, true, e0(0x47)},
        // Keys a PC keyboard does not have.
        {0, false, false, std::nullopt},
        {104 /* F13 */, false, false, std::nullopt},
        {kSdlScancodeLimit - 1, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sdl);
        // Ctrl and Alt are passed with each key because a few keys translate differently under
        // them: Pause with Ctrl gives e0(0x46), PrintScreen with Alt gives make(0x54), while A and
        // Home ignore them.
        EXPECT_EQ(translateKey(c.sdl, c.ctrl, c.alt), c.expected);
    }
}

// Walks the whole key table rather than chosen keys, so any entry added later is held to the same
// rules.
TEST(KeyTable, IsConsistent) {
    std::set<int> hosts;
    std::set<std::tuple<int, bool, bool>> codes;
    std::set<int> extended;
    for (const KeyMapping& m : kKeyTable) {
        // insert().second is false when the host key is already in the set, which flags a second
        // entry for one key.
        EXPECT_TRUE(hosts.insert(m.sdl).second) << "host key listed twice: " << m.sdl;
        EXPECT_GT(m.sdl, 0);
        EXPECT_LT(m.sdl, kSdlScancodeLimit);
        EXPECT_LT(m.key.code, 0x80) << m.sdl;  // make codes; the high bit means release
        // kSdlNonUsHash is left out of the uniqueness check, so it may give the same code as
        // another host key.
        if (m.sdl != kSdlNonUsHash) {
            // The pause flag is part of the tuple, so Pause and NumLock, both 0x45, count as
            // different codes here.
            EXPECT_TRUE(codes.insert({m.key.code, m.key.extended, m.key.pause}).second)
                << "two host keys give " << int{m.key.code};
        }
        // Only codes with the extended flag are collected, and the set below must match them
        // exactly, so a missing or extra extended key fails.
        if (m.key.extended) extended.insert(m.key.code);
    }
    // The E0 keys of an enhanced keyboard (Ctrl+Break comes from Pause with Ctrl).
    EXPECT_EQ(extended, (std::set<int>{0x1C, 0x1D, 0x35, 0x37, 0x38, 0x47, 0x48, 0x49, 0x4B, 0x4D,
                                       0x4F, 0x50, 0x51, 0x52, 0x53, 0x5B, 0x5C, 0x5D}));
}

// Hotkeys need exact modifier states: Alt+Return toggles fullscreen but Ctrl+Alt+Return and Alt
// with keypad Enter do not, and Ctrl+F5 and Ctrl+F7 act only without Alt.
TEST(KeyTable, HostHotkeys) {
    struct Case {
        int sdl;
        bool ctrl, alt;
        Hotkey expected;
    };
    const Case cases[] = {
        {kSdlReturn, false, true, Hotkey::ToggleFullscreen},
        {kSdlReturn, false, false, Hotkey::None},
        {kSdlReturn, true, true, Hotkey::None},
        {kSdlKpEnter, false, true, Hotkey::None},
        {kSdlF5, true, false, Hotkey::Screenshot},
        {kSdlF5, false, false, Hotkey::None},
        {kSdlF7, true, false, Hotkey::ToggleRecording},
        {kSdlF7, true, true, Hotkey::None},  // Ctrl+Alt+F7 belongs to the host's consoles
        {kSdlF6, true, false, Hotkey::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sdl);
        // Keys with no hotkey must give Hotkey::None, not some other action.
        EXPECT_EQ(hostHotkey(c.sdl, c.ctrl, c.alt), c.expected);
    }
}

// ---- Pacing ------------------------------------------------------------------------------

TEST(FramePacer, FollowsTheWallClockAndReanchorsWhenBehind) {
    // Each step gives the emulated time of a frame and the host clock when it is asked for, the
    // wall time the frame is expected to be due at, and how many times the pacer has anchored by
    // then.
    struct Step {
        Nanos virtualNs, wallNs;
        Nanos expectedDue;
        int expectedAnchors;
    };
    const Nanos ms = kNsPerMs;
    const Nanos w0 = 5'000 * ms;  // the wall clock's reading at the first frame
    // Trace: step 3 asks 40 ms after w0 for a frame due at w0 + 28.54 ms and gets that past time
    // back unchanged; 99 ms late still keeps the anchor, 150 ms late re-anchors at the current
    // wall time, and step 6 then counts one period on from that new anchor.
    const Step steps[] = {
        {0, w0, w0, 1},                                              // anchors
        {kVgaPeriodNs, w0 + ms, w0 + kVgaPeriodNs, 1},               // early: wait until due
        {2 * kVgaPeriodNs, w0 + 40 * ms, w0 + 2 * kVgaPeriodNs, 1},  // 11 ms late: catch up
        {3 * kVgaPeriodNs, w0 + 3 * kVgaPeriodNs + 99 * ms, w0 + 3 * kVgaPeriodNs, 1},
        // 150 ms behind: start again from now instead of racing.
        {4 * kVgaPeriodNs, w0 + 4 * kVgaPeriodNs + 150 * ms, w0 + 4 * kVgaPeriodNs + 150 * ms, 2},
        {5 * kVgaPeriodNs, w0 + 4 * kVgaPeriodNs + 151 * ms, w0 + 5 * kVgaPeriodNs + 150 * ms, 2},
        // Virtual time far ahead of the wall (over a second): start again too.
        {5 * kVgaPeriodNs + 2000 * ms, w0 + 5 * kVgaPeriodNs + 151 * ms,
         w0 + 5 * kVgaPeriodNs + 151 * ms, 3},
        // Virtual time going back (a new machine): start again.
        {0, w0 + 10'000 * ms, w0 + 10'000 * ms, 4},
    };
    // A new pacer is unanchored, and its first due() call anchors it to the wall time it is given.
    FramePacer pacer;
    EXPECT_FALSE(pacer.anchored());
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        // due() maps emulated time to a wall-clock deadline; a deadline already in the past means
        // the caller should draw at once.
        EXPECT_EQ(pacer.due(steps[i].virtualNs, steps[i].wallNs), steps[i].expectedDue);
        EXPECT_EQ(pacer.anchors(), steps[i].expectedAnchors);
    }
}

TEST(FramePacer, RealSpeedOverManyFrames) {
    // A host that wakes up to 2 ms late every frame never drifts and never re-anchors.
    FramePacer pacer;
    // A starting wall time other than zero shows the anchor is the first reading, not the clock's
    // origin.
    const Nanos w0 = 77 * kNsPerMs;
    Nanos wall = w0;
    // 700 frames is about 9.99 seconds of emulated time, long enough for any rounding drift to
    // show.
    for (int k = 0; k < 700; ++k) {
        Nanos due = pacer.due(k * kVgaPeriodNs, wall);
        // The deadline is exactly w0 plus k periods, so host lateness never builds up into the
        // schedule.
        ASSERT_EQ(due, w0 + k * kVgaPeriodNs);
        // The host reaches each deadline 0, 1 or 2 ms late depending on k % 3, well under the 99
        // ms the previous test accepted without re-anchoring.
        wall = std::max(wall, due) + (k % 3) * kNsPerMs;  // sleep to due, then some work
    }
    EXPECT_EQ(pacer.anchors(), 1);
}

TEST(Presentation, EachRefreshShowsTheNewestFrame) {
    struct Case {
        int displayHz;
        int expectedShownPerSecond;
    };
    // 70 frames a second: a 60 Hz display shows 60 of them, faster ones show all.
    for (Case c : {Case{60, 60}, Case{75, 70}, Case{120, 70}, Case{144, 70}, Case{0, 70}}) {
        SCOPED_TRACE(c.displayHz);
        // At 60 Hz the refresh period is 16,666,666 ns; a rate of 0 stands for a display with no
        // known refresh, where every frame is shown and no refresh times are kept.
        const Nanos refresh = c.displayHz ? kNsPerSecond / c.displayHz : 0;
        Nanos lastRefresh = 3 * kNsPerMs;  // some phase of the display
        int shown = 0;
        std::vector<Nanos> refreshes;
        const int frames = 70 * 5;
        for (int k = 0; k < frames; ++k) {
            Nanos due = k * kVgaPeriodNs;
            // A frame is given its own due time and the next frame's, so showsOnDisplay can drop a
            // frame that a newer one would replace before the next refresh; dropped frames are not
            // counted and do not move the display phase.
            if (!showsOnDisplay(due, due + kVgaPeriodNs, lastRefresh, refresh)) continue;
            ++shown;
            if (refresh == 0) continue;
            // The refresh at which this frame appears becomes the phase used to judge the next
            // frame.
            lastRefresh = nextRefresh(due, lastRefresh, refresh);
            refreshes.push_back(lastRefresh);
        }
        // Per second, within one frame.
        EXPECT_NEAR(shown / 5.0, c.expectedShownPerSecond, 1.0);
        // With vsync no refresh shows two frames; a slower display shows a new frame at every
        // refresh, a faster one each frame at the first refresh after it is due.
        for (size_t i = 1; i < refreshes.size(); ++i) {
            Nanos gap = refreshes[i] - refreshes[i - 1];
            EXPECT_GE(gap, refresh);
            // Only the 60 Hz case is slower than the 70 frames a second; the 0 Hz case records no
            // refreshes, so this loop does not run for it.
            if (c.displayHz < 70) {
                EXPECT_EQ(gap, refresh);
            } else {
                // At 144 Hz a gap must stay under 14,268,123 + 6,944,444 = 21,212,567 ns, which is
                // one frame period plus one refresh at most.
                EXPECT_LT(gap, kVgaPeriodNs + refresh);
            }
        }
    }
}

// ---- Where the picture goes --------------------------------------------------------------

TEST(PicturePlacement, AspectSquarePixelsAndIntegerScaling) {
    struct Case {
        PictureShape picture;
        int outW, outH;
        bool square, integer;
        Rect expected;
    };
    // Mode 13 is 320x200 and text mode 720x400; without square pixels both are shown as 4:3.
    const PictureShape mode13{320, 200}, text{720, 400};
    // Trace: 320x200 at 4:3 in 1920x1080 is 1440x1080 at x = (1920 - 1440) / 2 = 240; with square
    // pixels it is 16:10, 1728x1080 at x = 96; integer 4x5 gives 1280x1000 centred at (320, 40),
    // and a 300x150 output keeps the native 320x200 at (-10, -25), with negative offsets.
    const Case cases[] = {
        {mode13, 640, 480, false, false, {0, 0, 640, 480}},  // 4:3 fills 4:3
        {text, 640, 480, false, false, {0, 0, 640, 480}},
        {mode13, 640, 480, true, false, {0, 40, 640, 400}},        // square pixels: 16:10
        {mode13, 1920, 1080, false, false, {240, 0, 1440, 1080}},  // pillarbox
        {mode13, 800, 1000, false, false, {0, 200, 800, 600}},     // letterbox
        {mode13, 1920, 1080, true, false, {96, 0, 1728, 1080}},
        // Whole multiples: 4x5 is the nearest to 4:3 that fits in 1080 lines.
        {mode13, 1920, 1080, false, true, {320, 40, 1280, 1000}},
        {mode13, 1920, 1080, true, true, {160, 40, 1600, 1000}},  // 5x5
        {text, 1920, 1080, false, true, {240, 140, 1440, 800}},   // 2x2 (2x3 does not fit)
        {mode13, 640, 480, false, true, {0, 40, 640, 400}},
        {mode13, 300, 150, false, true, {-10, -25, 320, 200}},  // too small: native size
        {mode13, 0, 0, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.width) + " in " + std::to_string(c.outW) + "x" +
                     std::to_string(c.outH) + (c.square ? " square" : "") +
                     (c.integer ? " integer" : ""));
        // The returned Rect is in output pixels, and an output of 0x0 gives an empty Rect.
        EXPECT_EQ(placePicture(c.picture, c.outW, c.outH, c.square, c.integer), c.expected);
    }
}

TEST(PicturePlacement, SharpBilinearPrescale) {
    struct Case {
        int native, shown, expected;
    };
    // The factor is the smallest whole multiple of native that reaches shown: 641 / 320 rounds up
    // to 3 and 1080 / 200 = 5.4 gives 6, while shrinking and a zero native size both give 1.
    for (Case c : {Case{320, 640, 2}, Case{320, 641, 3}, Case{200, 1080, 6}, Case{200, 1000, 5},
                   Case{320, 100, 1}, Case{0, 100, 1}}) {
        EXPECT_EQ(prescaleFactor(c.native, c.shown), c.expected) << c.native << "->" << c.shown;
    }
}

// ---- Drawing on the CPU ------------------------------------------------------------------

TEST(SoftScaler, TapsOfSharpBilinear) {
    using Tap = SoftScaler::Tap;
    // A tap reads source pixel a and, with weight out of 256, blends toward pixel b; with weight 0
    // only a is used.
    struct Case {
        int dst, src, dstSize;
        bool smooth;
        Tap expected;
    };
    // 2 pixels over 5 (prescaled 3x): flat inside each pixel, one half-way blend at the edge.
    const Case cases[] = {
        {0, 2, 5, true, {0, 1, 0}},  {1, 2, 5, true, {0, 1, 0}},     {2, 2, 5, true, {0, 1, 128}},
        {3, 2, 5, true, {1, 1, 0}},  {4, 2, 5, true, {1, 1, 0}},     {1, 2, 5, false, {0, 0, 0}},
        {2, 2, 5, false, {1, 1, 0}}, {5, 320, 640, true, {2, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dst) + " of " + std::to_string(c.src) + "->" +
                     std::to_string(c.dstSize));
        Tap t = SoftScaler::tap(c.dst, c.src, c.dstSize, c.smooth);
        EXPECT_EQ(t.a, c.expected.a);
        EXPECT_EQ(t.weight, c.expected.weight);
        // b is only compared when the weight is non-zero, because an unblended tap never reads it.
        if (t.weight) {
            EXPECT_EQ(t.b, c.expected.b);
        }
    }
}

TEST(SoftScaler, BlendsPixelsPerChannel) {
    // Each channel is blended separately: 0x10 and 0x30 at 128 out of 256 both give 0x20, and the
    // alpha 0xFF stays.
    EXPECT_EQ(blendPixels(0xFF102030u, 0xFF302010u, 128), 0xFF202020u);
    // 255 * 64 / 256 = 63.75 comes out as 0x3F, so the blend rounds down.
    EXPECT_EQ(blendPixels(0xFF000000u, 0xFFFFFFFFu, 64), 0xFF3F3F3Fu);
    // A weight of 0 returns the first pixel unchanged, alpha included.
    EXPECT_EQ(blendPixels(0x12345678u, 0x9ABCDEF0u, 0), 0x12345678u);
}

TEST(SoftScaler, DrawsEveryPixelFromItsSources) {
    struct Case {
        int srcW, srcH, dstW, dstH;
        bool smooth;
    };
    const int srcW = 320, srcH = 200;
    std::vector<uint8_t> indexes(srcW * srcH);
    // Multiplying by 37 and adding the row makes neighbouring pixels and rows take different
    // indexes, so a wrong tap gives a wrong colour.
    for (int i = 0; i < srcW * srcH; ++i) indexes[i] = static_cast<uint8_t>(i * 37 + i / srcW);
    uint32_t colors[256];
    // Every palette entry is opaque with a colour built from its index, so the checks can compare
    // whole 32-bit pixels.
    for (uint32_t i = 0; i < 256; ++i) colors[i] = 0xFF000000u | (i * 0x00030507u);
    for (Case c : {Case{srcW, srcH, 640, 400, true}, Case{srcW, srcH, 640, 400, false},
                   Case{srcW, srcH, 640, 480, true}, Case{srcW, srcH, 1000, 700, true},
                   Case{srcW, srcH, 900, 555, false}, Case{srcW, srcH, 300, 150, true}}) {
        SCOPED_TRACE(std::to_string(c.dstW) + "x" + std::to_string(c.dstH) +
                     (c.smooth ? " smooth" : ""));
        SoftScaler scaler;
        scaler.configure(c.srcW, c.srcH, c.dstW, c.dstH, c.smooth);
        // draw takes its pitch in bytes, so pitchPixels * 4; the three spare pixels at the end of
        // each row catch any write past the picture's width.
        const int pitchPixels = c.dstW + 3;  // rows wider than the picture
        std::vector<uint32_t> out(static_cast<size_t>(pitchPixels) * c.dstH, 0xDEADBEEF);
        scaler.draw(indexes.data(), colors, out.data(), pitchPixels * 4);
        size_t wrong = 0;
        for (int y = 0; y < c.dstH; ++y) {
            SoftScaler::Tap ty = SoftScaler::tap(y, c.srcH, c.dstH, c.smooth);
            for (int x = 0; x < c.dstW; ++x) {
                SoftScaler::Tap tx = SoftScaler::tap(x, c.srcW, c.dstW, c.smooth);
                auto source = [&](int sx, int sy) { return colors[indexes[sy * srcW + sx]]; };
                // The expected pixel is built in two steps, a horizontal blend in each of the two
                // source rows and then a vertical blend, and draw must match it bit for bit.
                uint32_t top = blendPixels(source(tx.a, ty.a), source(tx.b, ty.a), tx.weight);
                uint32_t bottom = blendPixels(source(tx.a, ty.b), source(tx.b, ty.b), tx.weight);
                wrong += out[static_cast<size_t>(y) * pitchPixels + x] !=
                         blendPixels(top, bottom, ty.weight);
            }
            // Nothing written past the picture's width.
            wrong += out[static_cast<size_t>(y) * pitchPixels + c.dstW] != 0xDEADBEEF;
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(SoftScaler, TapsCoverEverySourcePixelInOrder) {
    struct Case {
        int src, dst;
        bool smooth;
    };
    for (Case c : {Case{320, 640, true}, Case{200, 480, true}, Case{200, 1080, true},
                   Case{400, 1080, true}, Case{320, 1000, false}, Case{200, 555, false}}) {
        SCOPED_TRACE(std::to_string(c.src) + "->" + std::to_string(c.dst));
        std::vector<int> flat(c.src, 0);  // output pixels showing a source pixel unblended
        int previous = 0;
        for (int d = 0; d < c.dst; ++d) {
            SoftScaler::Tap t = SoftScaler::tap(d, c.src, c.dst, c.smooth);
            // Source positions never go backwards as the output position grows.
            ASSERT_GE(t.a, previous);
            ASSERT_GE(t.weight, 0);
            ASSERT_LT(t.weight, 256);
            if (t.weight) {
                // A blend only ever mixes a source pixel with its right or lower neighbour.
                ASSERT_EQ(t.b, t.a + 1);
            } else {
                ++flat[t.a];
            }
            previous = t.a;
        }
        // Sharp: every source pixel shows flat over at least one output pixel.
        for (int n : flat) EXPECT_GE(n, 1);
    }
}

TEST(SoftScaler, RedrawingChangedRowsMatchesADrawOfTheWhole) {
    struct Case {
        int dstW, dstH;
        bool smooth;
    };
    const int srcW = 320, srcH = 200;
    // Same index pattern as the previous test, so any output row that differs can come only from
    // the rows changed below.
    std::vector<uint8_t> before(srcW * srcH);
    for (int i = 0; i < srcW * srcH; ++i) before[i] = static_cast<uint8_t>(i * 37 + i / srcW);
    // One pixel changes in each of rows 0, 57 to 60, 100 and 199.
    std::vector<uint8_t> after = before;
    std::vector<uint8_t> changed(srcH, 0);
    for (int y : {0, 57, 58, 59, 60, 100, 199}) {
        // XOR with 0x55 always changes the index, at column y * 7 % 320, a different column in
        // each row.
        after[y * srcW + (y * 7) % srcW] ^= 0x55;
        changed[y] = 1;
    }
    uint32_t colors[256];
    for (uint32_t i = 0; i < 256; ++i) colors[i] = 0xFF000000u | (i * 0x00030507u);
    for (Case c : {Case{640, 480, true}, Case{640, 400, false}, Case{1000, 700, true},
                   Case{300, 150, true}, Case{300, 150, false}}) {
        SCOPED_TRACE(std::to_string(c.dstW) + "x" + std::to_string(c.dstH) +
                     (c.smooth ? " smooth" : ""));
        const size_t size = static_cast<size_t>(c.dstW) * c.dstH;
        SoftScaler whole;
        whole.configure(srcW, srcH, c.dstW, c.dstH, c.smooth);
        std::vector<uint32_t> first(size), expected(size);
        // The whole-frame draws of the frames before and after give the reference that the partial
        // redraw must match.
        whole.draw(before.data(), colors, first.data(), c.dstW * 4);
        whole.draw(after.data(), colors, expected.data(), c.dstW * 4);

        SoftScaler partial;
        partial.configure(srcW, srcH, c.dstW, c.dstH, c.smooth);
        std::vector<uint32_t> out(size, 0);
        std::vector<SoftScaler::Band> bands;
        // With every row marked, the first drawChanged must draw the whole picture as a single
        // band from row 0 to dstH.
        const std::vector<uint8_t> all(srcH, 1);
        partial.drawChanged(before.data(), colors, out.data(), c.dstW * 4, all.data(), bands);
        EXPECT_EQ(bands, (std::vector<SoftScaler::Band>{{0, c.dstH}}));
        EXPECT_EQ(out, first);
        // Only the changed rows are marked now, so output rows that show no changed row keep what
        // the first draw left there.
        partial.drawChanged(after.data(), colors, out.data(), c.dstW * 4, changed.data(), bands);
        EXPECT_EQ(out, expected);
        // The bands hold every row that differs, and only rows that show a changed one.
        std::vector<bool> inBand(c.dstH, false);
        for (const SoftScaler::Band& b : bands) {
            for (int y = b.first; y < b.end; ++y) inBand[y] = true;
        }
        for (int y = 0; y < c.dstH; ++y) {
            const bool differs =
                !std::equal(first.begin() + y * c.dstW, first.begin() + (y + 1) * c.dstW,
                            expected.begin() + y * c.dstW);
            const SoftScaler::Tap t = SoftScaler::tap(y, srcH, c.dstH, c.smooth);
            // An output row shows a change if its source row a changed, or if it blends in row b
            // and that row changed.
            const bool showsChange = changed[t.a] || (t.weight && changed[t.b]);
            if (differs) {
                EXPECT_TRUE(inBand[y]) << "row " << y;
            }
            // The bands must match the rows that show a change exactly: a missing row leaves stale
            // pixels, and an extra one means redrawing more than needed.
            EXPECT_EQ(inBand[y], showsChange) << "row " << y;
        }
    }
}

// ---- Frame changes ------------------------------------------------------------------------

TEST(FrameChanges, MarksTheRowsThatLookDifferent) {
    Frame shown;
    shown.width = 8;
    shown.height = 6;
    // 48 pixels are 8 wide by 6 high, all index 1 to start with.
    shown.pixels.assign(48, 1);
    for (int x = 0; x < 8; ++x) shown.pixels[3 * 8 + x] = 2;  // row 3 in colour 2
    shown.pixels[5 * 8 + 7] = 4;                              // one pixel of colour 4
    shown.palette[1] = {10, 10, 10};
    shown.palette[2] = {20, 20, 20};
    shown.palette[3] = {10, 10, 10};  // looks like 1
    shown.palette[4] = {40, 40, 40};
    struct Case {
        const char* what;
        void (*change)(Frame&);
        std::vector<uint8_t> rows;
    };
    // Changing index 2's colour marks only row 3, the only row that uses it; changing an entry no
    // pixel uses marks nothing.
    const Case cases[] = {
        {"nothing", [](Frame&) {}, {0, 0, 0, 0, 0, 0}},
        {"one pixel", [](Frame& f) { f.pixels[1 * 8 + 4] = 2; }, {0, 1, 0, 0, 0, 0}},
        {"a colour row 3 uses", [](Frame& f) { f.palette[2].g = 99; }, {0, 0, 0, 1, 0, 0}},
        {"a colour nobody uses", [](Frame& f) { f.palette[200].b = 7; }, {0, 0, 0, 0, 0, 0}},
        // Under the same palette indexes are compared, under another one colours.
        {"another index of the same colour",
         [](Frame& f) { f.pixels[2 * 8] = 3; },
         {0, 0, 1, 0, 0, 0}},
        {"the same with a palette change elsewhere",
         [](Frame& f) {
             // Index 3 looks like index 1, so once the palette differs this pixel is compared by
             // colour and row 2 stays unmarked, while row 5 is marked because index 4 changed
             // colour.
             f.pixels[2 * 8] = 3;
             f.palette[4].r = 41;
         },
         {0, 0, 0, 0, 0, 1}},
        {"first and last rows",
         [](Frame& f) { f.pixels[0] = f.pixels[47] = 2; },
         {1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame next = shown;
        c.change(next);
        std::vector<uint8_t> rows(6, 0);
        // The result is true when any row differs, checked against the expected marks below.
        const bool any = markChangedRows(shown, next, rows);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(any, std::find(c.rows.begin(), c.rows.end(), 1) != c.rows.end());
        // Marks already made stay.
        std::vector<uint8_t> marked(6, 0);
        marked[2] = 1;
        // markChangedRows only sets marks and never clears them, so rows marked by an earlier call
        // stay marked.
        markChangedRows(shown, next, marked);
        EXPECT_EQ(marked[2], 1);
    }
}

}  // namespace
}  // namespace pc::window
