// The web front-end's decisions, checked natively with a fake page: which scan codes page keys
// send, which frame each animation frame shows, how virtual time follows the page's clock.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "web/dom_keys.h"
#include "web/web_frontend.h"

namespace pc::web {
namespace {

using window::e0;
using window::make;

constexpr Nanos kVgaPeriodNs = 14'268'123;  // 70.086 Hz
constexpr Nanos kRefreshNs = 16'666'667;    // a 60 Hz display
constexpr ScanKey kPause{0x45, false, true};

// ---- Keys --------------------------------------------------------------------------------

std::optional<ScanKey> scanKeyFor(const std::string& code, bool ctrl = false, bool alt = false) {
    const std::optional<window::SdlScancode> key = windowKeyForDomCode(code);
    if (!key) return std::nullopt;
    return window::translateKey(*key, ctrl, alt);
}

TEST(DomKeys, PageKeysGiveTheWindowsScanCodes) {
    struct Case {
        const char* code;
        ScanKey expected;
    };
    const Case cases[] = {
        {"Escape", make(0x01)},
        {"Digit1", make(0x02)},
        {"Digit9", make(0x0A)},
        {"Digit0", make(0x0B)},
        {"Minus", make(0x0C)},
        {"Equal", make(0x0D)},
        {"Backspace", make(0x0E)},
        {"Tab", make(0x0F)},
        {"KeyQ", make(0x10)},
        {"BracketLeft", make(0x1A)},
        {"Enter", make(0x1C)},
        {"ControlLeft", make(0x1D)},
        {"KeyA", make(0x1E)},
        {"Semicolon", make(0x27)},
        {"Quote", make(0x28)},
        {"Backquote", make(0x29)},
        {"ShiftLeft", make(0x2A)},
        {"Backslash", make(0x2B)},
        {"KeyZ", make(0x2C)},
        {"KeyM", make(0x32)},
        {"Slash", make(0x35)},
        {"ShiftRight", make(0x36)},
        {"AltLeft", make(0x38)},
        {"Space", make(0x39)},
        {"CapsLock", make(0x3A)},
        {"F1", make(0x3B)},
        {"F10", make(0x44)},
        {"F11", make(0x57)},
        {"F12", make(0x58)},
        {"NumLock", make(0x45)},
        {"ScrollLock", make(0x46)},
        {"Numpad7", make(0x47)},
        {"Numpad1", make(0x4F)},
        {"Numpad0", make(0x52)},
        {"NumpadDecimal", make(0x53)},
        {"NumpadSubtract", make(0x4A)},
        {"NumpadAdd", make(0x4E)},
        {"NumpadMultiply", make(0x37)},
        {"NumpadEnter", e0(0x1C)},
        {"NumpadDivide", e0(0x35)},
        {"ControlRight", e0(0x1D)},
        {"AltRight", e0(0x38)},
        {"ArrowUp", e0(0x48)},
        {"ArrowLeft", e0(0x4B)},
        {"ArrowRight", e0(0x4D)},
        {"ArrowDown", e0(0x50)},
        {"Home", e0(0x47)},
        {"End", e0(0x4F)},
        {"PageUp", e0(0x49)},
        {"PageDown", e0(0x51)},
        {"Insert", e0(0x52)},
        {"Delete", e0(0x53)},
        {"MetaLeft", e0(0x5B)},
        {"OSRight", e0(0x5C)},
        {"ContextMenu", e0(0x5D)},
        {"PrintScreen", e0(0x37)},
        {"IntlBackslash", make(0x56)},
        {"IntlRo", make(0x73)},
        {"IntlYen", make(0x7D)},
        {"NumpadComma", make(0x7E)},
        {"Pause", kPause},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(scanKeyFor(c.code), c.expected);
    }
}

TEST(DomKeys, ModifiersMakeBreakAndSysRq) {
    EXPECT_EQ(scanKeyFor("Pause", true, false), e0(0x46));
    EXPECT_EQ(scanKeyFor("PrintScreen", false, true), make(0x54));
}

TEST(DomKeys, CodesWithoutAPcKeyAreRefused) {
    for (const char* code : {"", "Fn", "F0", "F13", "F01", "Digit10", "Numpad10", "KeyAA", "Keya",
                             "MediaPlayPause", "Unidentified", "NumpadEqual", "Digit"}) {
        EXPECT_FALSE(windowKeyForDomCode(code)) << code;
    }
}

struct KeyRecord {
    bool down;
    ScanKey key;
    friend bool operator==(const KeyRecord&, const KeyRecord&) = default;
};

class RecordingKeys final : public KeySink {
  public:
    void keyDown(ScanKey key) override { events.push_back({true, key}); }
    void keyUp(ScanKey key) override { events.push_back({false, key}); }
    std::vector<KeyRecord> events;
};

DomKeyEvent down(const char* code, bool repeat = false, bool ctrl = false, bool alt = false) {
    return {DomKeyEvent::Kind::Down, code, repeat, ctrl, alt};
}
DomKeyEvent up(const char* code, bool ctrl = false, bool alt = false) {
    return {DomKeyEvent::Kind::Up, code, false, ctrl, alt};
}

TEST(DomKeyboard, SendsTransitionsAsTheWindowDoes) {
    struct Case {
        const char* name;
        std::vector<DomKeyEvent> events;
        std::vector<KeyRecord> expected;
    };
    const ScanKey a = make(0x1E), sysRq = make(0x54), breakKey = e0(0x46), up48 = e0(0x48);
    const Case cases[] = {
        {"press and release", {down("KeyA"), up("KeyA")}, {{true, a}, {false, a}}},
        {"the browser's repeats are dropped",
         {down("KeyA"), down("KeyA", true), down("KeyA", true), up("KeyA")},
         {{true, a}, {false, a}}},
        {"a release matches the press after the modifiers changed",
         {down("PrintScreen", false, false, true), up("PrintScreen")},
         {{true, sysRq}, {false, sysRq}}},
        {"Ctrl+Pause is Break, make and break at once",
         {down("Pause", false, true), up("Pause", true)},
         {{true, breakKey}, {false, breakKey}}},
        {"Pause has no release", {down("Pause"), up("Pause")}, {{true, kPause}}},
        {"a release without a press sends nothing", {up("ArrowUp")}, {}},
        {"keys a PC does not have send nothing",
         {down("MediaPlayPause"), up("MediaPlayPause")},
         {}},
        {"losing the focus releases every held key",
         {down("KeyA"),
          down("ArrowUp"),
          {DomKeyEvent::Kind::FocusLost, "", false, false, false},
          up("KeyA")},
         {{true, a}, {true, up48}, {false, a}, {false, up48}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DomKeyboard keyboard;
        RecordingKeys keys;
        for (const DomKeyEvent& e : c.events) keyboard.handle(e, keys);
        EXPECT_EQ(keys.events, c.expected);
    }
}

// ---- Pacing --------------------------------------------------------------------------------

// A page whose animation frames come at every refresh of a 60 Hz display.
class FakePage final : public Page {
  public:
    struct Shown {
        uint64_t frame;
        Nanos animationNs;
    };

    Nanos clockNs() override {
        if (!firstClockRead) firstClockRead = clock;
        return clock;
    }
    Nanos nextAnimationFrame() override {
        Nanos next = (clock / kRefreshNs + 1) * kRefreshNs;
        if (hiddenUntil && next < *hiddenUntil) {  // in the background: no animation frames
            next = (*hiddenUntil / kRefreshNs + 1) * kRefreshNs;
        }
        hiddenUntil.reset();
        clock = animation = next;
        ++animationFrames;
        if (stopDuringWait) stop = true;
        return next;
    }
    void show(const Frame& frame) override { shown.push_back({frame.number, animation}); }
    std::optional<DomKeyEvent> nextKey() override {
        if (keys.empty()) return std::nullopt;
        DomKeyEvent e = keys.front();
        keys.pop_front();
        return e;
    }
    bool stopRequested() override { return stop; }

    Nanos clock = 1234 * kNsPerMs;  // some time after the page loaded
    Nanos animation = -1;
    int animationFrames = 0;
    std::optional<Nanos> firstClockRead;
    std::optional<Nanos> hiddenUntil;
    std::deque<DomKeyEvent> keys;
    bool stop = false;
    bool stopDuringWait = false;
    std::vector<Shown> shown;
};

// A 70 Hz card's retraces, each taking `costNs` of the page's time to emulate.
class Emulation {
  public:
    Emulation(FakePage& page, WebFrontend& frontend, Nanos costNs)
        : page_(page), frontend_(frontend), costNs_(costNs) {}

    void retrace() {
        now += kVgaPeriodNs;
        page_.clock += costNs_;
        ++frames;
        Frame frame;
        frame.number = frames;
        frame.timeNs = now;
        if (frontend_.wantsFrame(now, now + kVgaPeriodNs)) {
            ++rendered;
            frontend_.present(frame);
        }
        frontend_.pollPage(now, keys);
    }
    void runFor(Nanos virtualNs) {
        const Nanos end = now + virtualNs;
        while (now < end) retrace();
    }
    // When frame n is due on the page's clock, with the mapping the first poll made.
    Nanos dueOf(uint64_t n) const {
        return *page_.firstClockRead + static_cast<Nanos>(n - 1) * kVgaPeriodNs;
    }

    Nanos now = 0;
    uint64_t frames = 0;
    int rendered = 0;
    RecordingKeys keys;

  private:
    FakePage& page_;
    WebFrontend& frontend_;
    Nanos costNs_;
};

TEST(WebPacing, EachAnimationFrameShowsTheNewestFrameDueByIt) {
    FakePage page;
    WebFrontend frontend(page, {});
    Emulation run(page, frontend, 1 * kNsPerMs);
    run.runFor(2 * kNsPerSecond);
    ASSERT_GT(page.shown.size(), 100u);
    for (size_t i = 0; i < page.shown.size(); ++i) {
        const FakePage::Shown& s = page.shown[i];
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        EXPECT_LE(run.dueOf(s.frame), s.animationNs);
        EXPECT_GT(run.dueOf(s.frame + 1), s.animationNs);
        // 70 frames a second on a 60 Hz display: every refresh has a new frame to show.
        if (i > 0) {
            EXPECT_EQ(s.animationNs - page.shown[i - 1].animationNs, kRefreshNs);
        }
    }
    // Frames a newer one replaced before any refresh were never rendered: once the page's
    // refresh period is known, every frame rendered is shown.
    EXPECT_LT(run.rendered, static_cast<int>(run.frames));
    EXPECT_LE(run.rendered, static_cast<int>(page.shown.size()) + 2);
}

TEST(WebPacing, VirtualTimeFollowsTheAnimationClock) {
    FakePage page;
    WebFrontend frontend(page, {});
    Emulation run(page, frontend, 1 * kNsPerMs);
    run.retrace();
    const Nanos wallStart = page.clock;
    const Nanos virtualStart = run.now;
    for (int i = 0; i < 300; ++i) {
        run.retrace();
        // Never more than one frame ahead of the page's animation frames.
        EXPECT_LE(run.dueOf(run.frames), page.animation + kVgaPeriodNs);
    }
    const Nanos wall = page.clock - wallStart;
    const Nanos virtualTime = run.now - virtualStart;
    EXPECT_NEAR(static_cast<double>(virtualTime), static_cast<double>(wall),
                static_cast<double>(2 * kRefreshNs));
}

TEST(WebPacing, APageInTheBackgroundPausesVirtualTimeInsteadOfSkippingAhead) {
    FakePage page;
    WebFrontend frontend(page, {});
    Emulation run(page, frontend, 1 * kNsPerMs);
    run.runFor(kNsPerSecond);
    page.hiddenUntil = page.clock + 5 * kNsPerSecond;
    const int waitsBefore = page.animationFrames;
    while (page.animationFrames == waitsBefore) run.retrace();  // sits in the background
    const Nanos wallBack = page.clock;
    const Nanos virtualBack = run.now;
    int mostFramesBetweenWaits = 0;
    for (int n = 0; n < 60; ++n) {
        const int waits = page.animationFrames;
        int framesHere = 0;
        while (page.animationFrames == waits) {
            run.retrace();
            ++framesHere;
        }
        mostFramesBetweenWaits = std::max(mostFramesBetweenWaits, framesHere);
    }
    // Back in front, it goes on at real speed from where it was: at most two frames per
    // refresh, and virtual time since then no more than the wall time since then.
    EXPECT_LE(mostFramesBetweenWaits, 2);
    EXPECT_LE(run.now - virtualBack, page.clock - wallBack + kVgaPeriodNs);
    EXPECT_LT(run.now, 2500 * kNsPerMs);
}

TEST(WebPacing, ASlowHostStillGivesThePageControlEveryFewFrames) {
    FakePage page;
    WebFrontend frontend(page, {});
    Emulation run(page, frontend, 20 * kNsPerMs);  // slower than real time
    run.runFor(2 * kNsPerSecond);
    EXPECT_GE(page.animationFrames, static_cast<int>(run.frames) / 8);
    EXPECT_GE(page.shown.size(), static_cast<size_t>(page.animationFrames) / 2);
}

TEST(WebPacing, KeysReachTheMachineAtTheNextRetrace) {
    FakePage page;
    WebFrontend frontend(page, {});
    Emulation run(page, frontend, 1 * kNsPerMs);
    run.runFor(100 * kNsPerMs);
    EXPECT_TRUE(run.keys.events.empty());
    page.keys.push_back(down("Space"));
    page.keys.push_back(up("Space"));
    run.retrace();
    const std::vector<KeyRecord> expected = {{true, make(0x39)}, {false, make(0x39)}};
    EXPECT_EQ(run.keys.events, expected);
}

TEST(WebPacing, AStopFromThePageEndsTheRunEvenWhileWaiting) {
    for (const bool duringWait : {false, true}) {
        SCOPED_TRACE(duringWait ? "during a wait" : "between retraces");
        FakePage page;
        WebFrontend frontend(page, {});
        Emulation run(page, frontend, 1 * kNsPerMs);
        run.runFor(100 * kNsPerMs);
        page.stop = !duringWait;
        page.stopDuringWait = duringWait;
        EXPECT_THROW(run.runFor(100 * kNsPerMs), HostQuit);
    }
}

TEST(WebPacing, TheNewestFrameReachesTheCanvasWhenTheRunEnds) {
    for (const bool everyFrame : {false, true}) {
        SCOPED_TRACE(everyFrame ? "every frame" : "paced");
        FakePage page;
        uint64_t lastRendered = 0;
        {
            WebFrontend frontend(page, {everyFrame});
            Emulation run(page, frontend, 1 * kNsPerMs);
            run.runFor(1 * kNsPerSecond + 5 * kNsPerMs);
            if (everyFrame) {
                EXPECT_EQ(run.rendered, static_cast<int>(run.frames));
            }
            // One more frame, completed and rendered but not yet due: then the program ends.
            run.now += kVgaPeriodNs;
            Frame frame;
            frame.number = ++run.frames;
            frame.timeNs = run.now;
            frontend.present(frame);
            lastRendered = frame.number;
        }
        ASSERT_FALSE(page.shown.empty());
        EXPECT_EQ(page.shown.back().frame, lastRendered);
    }
}

}  // namespace
}  // namespace pc::web
