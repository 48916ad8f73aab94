#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "devices/pic.h"
#include "support.h"

namespace pc {
namespace {

using test::bdaByte;
using test::bdaWord;
using test::call;
using test::tap;

TEST(KeyboardBios, TranslatesScanCodesToKeystrokes) {
    struct Case {
        std::vector<ScanKey> held;
        ScanKey key;
        int original;  // int 16h AH=01h/00h; -1: not reported to the original service
        int enhanced;  // int 16h AH=11h/10h
    };
    const Case cases[] = {
        {{}, {0x01}, 0x011B, 0x011B},        // Esc
        {{}, {0x4A}, 0x4A2D, 0x4A2D},        // keypad minus
        {{}, {0x4E}, 0x4E2B, 0x4E2B},        // keypad plus
        {{{0x1D}}, {0x4A}, -1, 0x8E00},      // Ctrl+keypad minus
        {{{0x38}}, {0x4A}, -1, 0x4AF0},      // Alt+keypad minus
        {{}, {0x1E}, 0x1E61, 0x1E61},        // a
        {{{0x2A}}, {0x1E}, 0x1E41, 0x1E41},  // Shift+a
        {{{0x1D}}, {0x1E}, 0x1E01, 0x1E01},  // Ctrl+a
        {{{0x38}}, {0x1E}, 0x1E00, 0x1E00},  // Alt+a
        {{}, {0x02}, 0x0231, 0x0231},        // 1
        {{{0x36}}, {0x02}, 0x0221, 0x0221},  // Shift+1 is !
        {{}, {0x3B}, 0x3B00, 0x3B00},        // F1
        {{}, {0x48, true}, 0x4800, 0x48E0},  // grey Up
        {{}, {0x1C, true}, 0x1C0D, 0xE00D},  // keypad Enter
        {{}, {0x1C}, 0x1C0D, 0x1C0D},        // Enter
        {{}, {0x39}, 0x3920, 0x3920},        // Space
    };
    for (const Case& c : cases) {
        for (bool enhanced : {false, true}) {
            Machine m;
            const test::TimeLimit limit(m, 10);
            for (ScanKey k : c.held) m.keyboard().keyDown(k);
            tap(m, c.key);
            const int expected = enhanced ? c.enhanced : c.original;
            const Regs peek = call(m, 0x16, enhanced ? 0x1100 : 0x0100);
            const int seen = peek.zero ? -1 : peek.ax;
            EXPECT_EQ(seen, expected) << std::hex << int(c.key.code)
                                      << (c.key.extended ? " E0" : "") << " enhanced " << enhanced;
            if (expected >= 0) {
                EXPECT_EQ(call(m, 0x16, enhanced ? 0x1000 : 0x0000).ax, expected);
            }
        }
    }
}

// Esc and the keypad's minus and plus in each shift state, as a PC BIOS gives them to the
// enhanced service.
TEST(KeyboardBios, EscAndKeypadSignsInEveryShiftState) {
    struct Case {
        ScanKey key;
        uint16_t normal, shift, ctrl, alt;
    };
    const Case cases[] = {
        {{0x01}, 0x011B, 0x011B, 0x011B, 0x01F0},  // Esc
        {{0x4A}, 0x4A2D, 0x4A2D, 0x8E00, 0x4AF0},  // keypad minus
        {{0x4E}, 0x4E2B, 0x4E2B, 0x9000, 0x4EF0},  // keypad plus
    };
    constexpr ScanKey kLeftAlt{0x38};
    for (const Case& c : cases) {
        const std::pair<std::optional<ScanKey>, uint16_t> states[] = {
            {std::nullopt, c.normal},
            {test::kLeftShift, c.shift},
            {test::kLeftCtrl, c.ctrl},
            {kLeftAlt, c.alt},
        };
        for (const auto& [held, expected] : states) {
            Machine m;
            const test::TimeLimit limit(m, 1);
            if (held) m.keyboard().keyDown(*held);
            tap(m, c.key);
            SCOPED_TRACE(::testing::Message() << std::hex << int(c.key.code) << " with "
                                              << (held ? int(held->code) : 0));
            const Regs peek = call(m, 0x16, 0x1100);
            EXPECT_FALSE(peek.zero);
            EXPECT_EQ(peek.ax, expected);
            EXPECT_EQ(call(m, 0x16, 0x1000).ax, expected);
            EXPECT_EQ(test::bufferedKeys(m), 0);
        }
    }
}

TEST(KeyboardBios, OriginalServiceSkipsKeysItDoesNotKnow) {
    Machine m;
    const test::TimeLimit limit(m, 10);
    tap(m, ScanKey{0x57});  // F11: only the enhanced service reports it
    tap(m, test::kA);
    EXPECT_EQ(call(m, 0x16, 0x0000).ax, 0x1E61);
    EXPECT_EQ(test::bufferedKeys(m), 0);
}

TEST(KeyboardBios, BufferHoldsFifteenKeysAndDropsTheRest) {
    Machine m;
    const test::TimeLimit limit(m, 10);
    for (int i = 0; i < 17; ++i) tap(m, test::kA);
    EXPECT_EQ(test::bufferedKeys(m), 15);
    EXPECT_EQ(bdaWord(m, bda::kKeyboardHead), bda::kKeyboardBuffer);
    EXPECT_EQ(bdaWord(m, bda::kKeyboardTail), bda::kKeyboardBuffer + 30);
    // Peek leaves the key; read takes it and wraps around the 16 slots.
    Regs peek = call(m, 0x16, 0x0100);
    EXPECT_FALSE(peek.zero);
    EXPECT_EQ(test::bufferedKeys(m), 15);
    for (int i = 0; i < 15; ++i) call(m, 0x16, 0x0000);
    peek = call(m, 0x16, 0x0100);
    EXPECT_TRUE(peek.zero);
    tap(m, test::kEsc);
    tap(m, test::kEsc);
    EXPECT_EQ(bdaWord(m, bda::kKeyboardHead), bda::kKeyboardBuffer + 30);
    EXPECT_EQ(bdaWord(m, bda::kKeyboardTail), bda::kKeyboardBuffer + 2);
    EXPECT_EQ(call(m, 0x16, 0x0000).ax, 0x011B);
}

TEST(KeyboardBios, ShiftStatesFollowMakeAndBreak) {
    Machine m;
    const test::TimeLimit limit(m, 10);
    m.keyboard().keyDown(test::kLeftShift);
    m.keyboard().keyDown(ScanKey{0x1D, true});  // right Ctrl
    m.elapse(kNsPerMs);
    EXPECT_EQ(bdaByte(m, bda::kKeyboardFlags1), bda::kLeftShift | bda::kCtrl);
    m.keyboard().keyUp(test::kLeftShift);
    m.keyboard().keyUp(ScanKey{0x1D, true});
    tap(m, ScanKey{0x3A});  // Caps Lock toggles on its press only
    EXPECT_EQ(bdaByte(m, bda::kKeyboardFlags1), bda::kCapsLock);
    EXPECT_EQ(call(m, 0x16, 0x0200).al(), bda::kCapsLock);
}

TEST(KeyboardBios, CtrlBreakEmptiesBufferStoresZeroAndCallsBreakHook) {
    Machine m;
    const test::TimeLimit limit(m, 10);
    int breakCalls = 0;
    m.setVector(0x1B, m.dos().installCode([&](Regs&) { ++breakCalls; }));
    tap(m, test::kA);
    tap(m, test::kA);
    m.keyboard().keyDown(test::kLeftCtrl);
    tap(m, test::kBreak);
    m.keyboard().keyUp(test::kLeftCtrl);
    m.elapse(kNsPerMs);
    EXPECT_EQ(breakCalls, 1);
    EXPECT_EQ(bdaByte(m, bda::kBreakFlag) & bda::kBreakPressed, bda::kBreakPressed);
    EXPECT_EQ(test::bufferedKeys(m), 1);
    EXPECT_EQ(call(m, 0x16, 0x0000).ax, 0x0000);
}

// The 0000h keystroke Ctrl+Break leaves is a keystroke for every service that peeks.
TEST(KeyboardBios, PeekReportsTheCtrlBreakKeystroke) {
    for (uint16_t peekAx : {0x0100, 0x1100}) {
        Machine m;
        const test::TimeLimit limit(m, 1);
        tap(m, test::kA);
        m.keyboard().keyDown(test::kLeftCtrl);
        tap(m, test::kBreak);
        m.keyboard().keyUp(test::kLeftCtrl);
        m.elapse(kNsPerMs);
        SCOPED_TRACE(peekAx);
        Regs peek = call(m, 0x16, peekAx);
        EXPECT_FALSE(peek.zero);       // a key is waiting...
        EXPECT_EQ(peek.ax, 0x0000);    // ...and it is the 0000h keystroke
        peek = call(m, 0x16, peekAx);  // peeking again leaves it there
        EXPECT_FALSE(peek.zero);
        EXPECT_EQ(test::bufferedKeys(m), 1);
        EXPECT_EQ(call(m, 0x16, static_cast<uint16_t>(peekAx - 0x0100)).ax, 0x0000);
        EXPECT_TRUE(call(m, 0x16, peekAx).zero);
    }
}

TEST(KeyboardBios, PauseHoldsUntilTheNextKeyWhichIsSwallowed) {
    Machine m;
    const test::TimeLimit limit(m, 10);
    bool pausedMidway = false;
    uint32_t ticksMidway = 0;
    m.events().schedule(250 * kNsPerMs, [&] {
        pausedMidway = bdaByte(m, bda::kKeyboardFlags2) & bda::kPaused;
        ticksMidway = m.memory().read32(bda::at(bda::kTickCount));
    });
    m.events().schedule(500 * kNsPerMs, [&] { tap(m, test::kA); });
    m.keyboard().keyDown(ScanKey{0x45, false, true});
    m.elapse(kNsPerMs);  // returns only once the pause is over
    EXPECT_TRUE(pausedMidway);
    EXPECT_GE(ticksMidway, 4u);  // interrupts are served meanwhile
    EXPECT_GE(m.now(), 500 * kNsPerMs);
    EXPECT_FALSE(bdaByte(m, bda::kKeyboardFlags2) & bda::kPaused);
    EXPECT_EQ(test::bufferedKeys(m), 0);
}

// Only a make code ends the pause: a key's release, even of a key held from before the
// pause, leaves it paused.
TEST(KeyboardBios, PauseEndsAtAKeyPressNotAtARelease) {
    struct Change {
        Nanos at;
        ScanKey key;
        bool down;
    };
    struct Case {
        const char* name;
        std::vector<ScanKey> heldBefore;
        std::vector<Change> changes;
        Nanos endsAt;   // the press that ends the pause
        int keysAfter;  // keystrokes in the buffer once the changes are done
    };
    const Nanos ms = kNsPerMs;
    const Case cases[] = {
        {"pressed, released later",
         {},
         {{300 * ms, test::kSpace, true}, {600 * ms, test::kSpace, false}},
         300 * ms,
         0},
        {"a held key released, then another pressed",
         {test::kA},
         {{200 * ms, test::kA, false},
          {300 * ms, test::kSpace, true},
          {400 * ms, test::kSpace, false}},
         300 * ms,
         1},
        {"released and pressed again",
         {test::kA},
         {{150 * ms, test::kA, false}, {350 * ms, test::kA, true}, {360 * ms, test::kA, false}},
         350 * ms,
         1},
    };
    for (const Case& c : cases) {
        Machine m;
        const test::TimeLimit limit(m, 5);
        for (ScanKey k : c.heldBefore) m.keyboard().keyDown(k);
        m.elapse(kNsPerMs);
        for (const Change& ch : c.changes) {
            m.events().schedule(ch.at, [&m, ch] {
                if (ch.down) {
                    m.keyboard().keyDown(ch.key);
                } else {
                    m.keyboard().keyUp(ch.key);
                }
            });
        }
        bool pausedJustBefore = false;
        m.events().schedule(c.endsAt - 10 * ms, [&] {
            pausedJustBefore = test::bdaByte(m, bda::kKeyboardFlags2) & bda::kPaused;
        });
        m.keyboard().keyDown(ScanKey{0x45, false, true});
        m.elapse(kNsPerMs);  // returns once the pause is over
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(pausedJustBefore);
        EXPECT_GE(m.now(), c.endsAt);
        EXPECT_LT(m.now(), c.endsAt + 5 * ms);
        EXPECT_FALSE(test::bdaByte(m, bda::kKeyboardFlags2) & bda::kPaused);
        m.elapse(c.changes.back().at + 10 * ms - m.now());
        EXPECT_EQ(test::bufferedKeys(m), c.keysAfter);
    }
}

TEST(KeyboardBios, PauseKeepsTrackOfShiftCtrlAndAlt) {
    struct Press {
        ScanKey key;
        bool down;
    };
    struct Case {
        std::vector<ScanKey> heldBefore;
        std::vector<Press> duringPause;
        uint8_t shiftStates;  // flags 1 once they are done
        uint16_t keystroke;   // of A, typed after the pause
    };
    constexpr ScanKey kRightShift{0x36};
    constexpr ScanKey kRightAlt{0x38, true};
    constexpr uint8_t kShiftStates = bda::kLeftShift | bda::kRightShift | bda::kCtrl | bda::kAlt;
    const Case cases[] = {
        {{}, {{test::kLeftShift, true}}, bda::kLeftShift, 0x1E41},
        {{test::kLeftShift}, {{test::kLeftShift, false}}, 0, 0x1E61},
        {{}, {{test::kLeftCtrl, true}}, bda::kCtrl, 0x1E01},
        {{}, {{kRightAlt, true}}, bda::kAlt, 0x1E00},
        {{kRightShift}, {{kRightShift, false}, {test::kLeftShift, true}}, bda::kLeftShift, 0x1E41},
    };
    // Everything happens well inside the typematic delay, so no key repeats.
    const Nanos pressesAt = 100 * kNsPerMs;
    const Nanos checkAt = 200 * kNsPerMs;
    const Nanos resumeAt = 300 * kNsPerMs;
    for (const Case& c : cases) {
        Machine m;
        const test::TimeLimit limit(m, 5);
        for (ScanKey k : c.heldBefore) m.keyboard().keyDown(k);
        m.elapse(kNsPerMs);
        bool pausedAfterPresses = false;
        uint8_t statesDuringPause = 0;
        m.events().schedule(pressesAt, [&] {
            for (const Press& p : c.duringPause) {
                if (p.down) {
                    m.keyboard().keyDown(p.key);
                } else {
                    m.keyboard().keyUp(p.key);
                }
            }
        });
        m.events().schedule(checkAt, [&] {
            pausedAfterPresses = bdaByte(m, bda::kKeyboardFlags2) & bda::kPaused;
            statesDuringPause = bdaByte(m, bda::kKeyboardFlags1) & kShiftStates;
        });
        m.events().schedule(resumeAt, [&] {
            m.keyboard().keyDown(test::kSpace);
            m.keyboard().keyUp(test::kSpace);
        });
        m.keyboard().keyDown(ScanKey{0x45, false, true});
        m.elapse(kNsPerMs);  // returns once the pause is over
        tap(m, test::kA);
        SCOPED_TRACE(c.keystroke);
        EXPECT_TRUE(pausedAfterPresses);  // Shift, Ctrl and Alt do not end the pause
        EXPECT_EQ(statesDuringPause, c.shiftStates);
        EXPECT_GE(m.now(), resumeAt);
        const Regs peek = call(m, 0x16, 0x1100);
        EXPECT_FALSE(peek.zero);
        EXPECT_EQ(peek.ax, c.keystroke);
        EXPECT_EQ(test::bufferedKeys(m), 1);  // the key that ended the pause was swallowed
    }
}

TEST(KeyboardBios, HeldKeyRepeatsAfterTheTypematicDelay) {
    Machine m;
    const test::TimeLimit limit(m, 10);
    m.keyboard().keyDown(test::kA);
    m.elapse(1000 * kNsPerMs);
    m.keyboard().keyUp(test::kA);
    m.elapse(kNsPerMs);
    // The press, then repeats at 500 ms and every 91.7 ms after it: 500, 592, ..., 959.
    EXPECT_EQ(test::bufferedKeys(m), 1 + 6);
}

// A held key's make code arrives when it goes down, again after about 500 ms, then about
// 10.9 times a second.
TEST(Keyboard, TypematicDelayAndRateOfAHeldKey) {
    struct Case {
        ScanKey key;
        Nanos pressAt;
    };
    const Case cases[] = {{test::kA, 0}, {ScanKey{0x48, true}, 37 * kNsPerMs}};
    for (const Case& c : cases) {
        Machine m;
        const test::TimeLimit limit(m, 10);
        std::vector<Nanos> makes;
        m.setVector(0x09, m.dos().installCode([&](Regs&) {
            if (m.in8(Keyboard::kDataPort) == c.key.code) makes.push_back(m.now());
            m.out8(Pic::kCommandPort, Pic::kNonSpecificEoi);
        }));
        m.elapse(c.pressAt);
        const Nanos pressed = m.now();
        m.keyboard().keyDown(c.key);
        m.elapse(kNsPerUs);  // the make code comes in at once
        m.elapse(3 * kNsPerSecond - kNsPerUs);
        m.keyboard().keyUp(c.key);
        m.elapse(kNsPerMs);
        SCOPED_TRACE(int(c.key.code));
        // The press, a repeat at 500 ms, then one every 1 s / 10.9 = 91.74 ms up to 3 s.
        const Nanos period = kNsPerSecond * 10 / 109;
        const size_t expected = 2 + static_cast<size_t>((2500 * kNsPerMs) / period);
        ASSERT_EQ(makes.size(), expected);
        EXPECT_LT(makes[0] - pressed, 100 * kNsPerUs);
        EXPECT_NEAR(static_cast<double>(makes[1] - pressed), 500.0 * kNsPerMs, 0.2 * kNsPerMs);
        for (size_t i = 2; i < makes.size(); ++i) {
            EXPECT_NEAR(static_cast<double>(makes[i] - makes[i - 1]), static_cast<double>(period),
                        0.1 * kNsPerMs)
                << i;
        }
    }
}

TEST(Keyboard, OnlyTheLastKeyPressedRepeats) {
    struct Case {
        ScanKey held;
        ScanKey pressed;  // while `held` is still down
        bool pressedRepeats;
    };
    const Case cases[] = {
        {test::kA, ScanKey{0x45, false, true}, false},  // Pause, which never repeats
        {test::kA, ScanKey{0x30}, true},                // B
    };
    for (const Case& c : cases) {
        Machine m;
        const test::TimeLimit limit(m, 5);
        std::vector<uint8_t> bytes;
        m.setVector(0x09, m.dos().installCode([&](Regs&) {
            bytes.push_back(m.in8(Keyboard::kDataPort));
            m.out8(Pic::kCommandPort, Pic::kNonSpecificEoi);
        }));
        m.keyboard().keyDown(c.held);
        m.elapse(100 * kNsPerMs);
        const size_t pressedFrom = bytes.size();
        m.keyboard().keyDown(c.pressed);
        m.elapse(Keyboard::kTypematicDelayNs + 4 * Keyboard::kTypematicPeriodNs);
        const auto after = std::span(bytes).subspan(pressedFrom);
        SCOPED_TRACE(int(c.pressed.code));
        EXPECT_EQ(std::count(after.begin(), after.end(), c.held.code), 0);
        const auto pressedMakes = std::count(after.begin(), after.end(), c.pressed.code);
        if (c.pressedRepeats) {
            EXPECT_GT(pressedMakes, 1);
        } else {
            EXPECT_EQ(pressedMakes, 1);
        }
    }
}

TEST(Interrupts, ChainedKeyboardHandlerSeesEveryByteAndKeysStillArrive) {
    Machine m;
    const test::TimeLimit limit(m, 10);
    std::vector<uint8_t> seen;
    m.cli();
    const FarPtr saved = m.vector(0x09);
    m.setVector(0x09, m.dos().installCode([&](Regs& r) {
        seen.push_back(m.in8(0x60));
        m.callFar(saved, r);  // the BIOS reads the same byte again and ends the interrupt
    }));
    m.sti();
    tap(m, ScanKey{0x48, true});
    EXPECT_EQ(seen, (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0xC8}));
    EXPECT_EQ(call(m, 0x16, 0x1000).ax, 0x48E0);
    // Restoring the vector puts the BIOS back alone.
    m.setVector(0x09, saved);
    tap(m, test::kA);
    EXPECT_EQ(seen.size(), 4u);
}

TEST(Interrupts, DisabledInterruptsHoldKeysUntilEnabled) {
    Machine m;
    const test::TimeLimit limit(m, 10);
    m.cli();
    m.keyboard().keyDown(test::kA);
    m.elapse(100 * kNsPerMs);
    EXPECT_EQ(test::bufferedKeys(m), 0);
    m.sti();
    EXPECT_EQ(test::bufferedKeys(m), 1);
}

TEST(Interrupts, DroppingHandlerAcknowledgesAndEndsTheInterrupt) {
    // A handler that reads the byte, pulses port 61h bit 7 and sends its own EOI drops it;
    // later bytes keep coming.
    Machine m;
    const test::TimeLimit limit(m, 10);
    int calls = 0;
    m.setVector(0x09, m.dos().installCode([&](Regs&) {
        m.in8(0x60);
        const uint8_t control = m.in8(0x61);
        m.out8(0x61, control | 0x80);
        m.out8(0x61, control);
        m.out8(0x20, 0x20);
        ++calls;
    }));
    tap(m, test::kA);
    tap(m, test::kA);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(test::bufferedKeys(m), 0);
}

}  // namespace
}  // namespace pc
