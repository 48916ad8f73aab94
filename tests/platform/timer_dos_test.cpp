#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "support.h"

namespace pc {
namespace {

using test::call;

TEST(Timer, TickCountFollowsThePitAndCallsTheHook) {
    Machine m;
    const test::TimeLimit limit(m, 30);
    int hookCalls = 0;
    m.setVector(0x1C, m.dos().installCode([&](Regs&) { ++hookCalls; }));
    m.elapse(10 * kNsPerSecond);
    // 1,193,182 / 65,536 = 18.2065 ticks a second.
    const Regs r = call(m, 0x1A, 0x0000);
    EXPECT_EQ((uint32_t{r.cx} << 16) | r.dx, 182u);
    EXPECT_EQ(hookCalls, 182);
}

// The tick hook runs inside the timer interrupt, before its end of interrupt: while it runs
// the controller still has IRQ 0 in service, so nothing of lower priority (the keyboard)
// can come in, even with interrupts enabled.
TEST(Timer, TickHookRunsBeforeTheEndOfInterrupt) {
    Machine m;
    const test::TimeLimit limit(m, 5);
    std::vector<uint8_t> inServiceInHook;
    std::vector<int> keysInHook;
    m.setVector(0x1C, m.dos().installCode([&](Regs&) {
        m.out8(0x20, 0x0B);  // OCW3: read the in-service register
        inServiceInHook.push_back(m.in8(0x20));
        m.out8(0x20, 0x0A);  // back to the request register
        m.sti();
        if (inServiceInHook.size() == 2) {
            m.keyboard().keyDown(test::kA);
            m.keyboard().keyUp(test::kA);
        }
        m.elapse(100 * kNsPerUs);
        keysInHook.push_back(test::bufferedKeys(m));
    }));
    m.elapse(200 * kNsPerMs);
    ASSERT_EQ(inServiceInHook.size(), 3u);
    for (uint8_t isr : inServiceInHook) EXPECT_EQ(isr, 0x01);
    EXPECT_EQ(keysInHook, (std::vector<int>{0, 0, 1}));  // the key waited for the EOI
    m.out8(0x20, 0x0B);
    EXPECT_EQ(m.in8(0x20), 0x00);  // and the EOI came once the hook was done
    m.out8(0x20, 0x0A);
}

TEST(Timer, TickCountWrapsAtMidnight) {
    Machine m;
    const test::TimeLimit limit(m, 10);
    call(m, 0x1A, Regs{.ax = 0x0100, .cx = 0x0018, .dx = 0x00AF});
    m.elapse(60 * kNsPerMs);
    const Regs r = call(m, 0x1A, 0x0000);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 0);
    EXPECT_EQ(r.al(), 1);                      // midnight passed
    EXPECT_EQ(call(m, 0x1A, 0x0000).al(), 0);  // and reading it clears the flag
}

TEST(Timer, MicrosecondWaitEndsOnTheRealTimeClockGrid) {
    struct Case {
        uint32_t us;
        int periods;  // 1024 Hz periods: the request counted down by 976 us each
    };
    const Case cases[] = {{0, 1}, {975, 1}, {976, 2}, {8000, 9}, {100000, 103}};
    for (const Case& c : cases) {
        Machine m;
        const test::TimeLimit limit(m, 10);
        const Nanos start = m.now();  // 0: on the grid
        call(m, 0x15,
             Regs{.ax = 0x8600,
                  .cx = static_cast<uint16_t>(c.us >> 16),
                  .dx = static_cast<uint16_t>(c.us)});
        EXPECT_EQ(m.now() - start, mulDivCeil(c.periods, kNsPerSecond, 1024)) << c.us;
    }
}

TEST(Timer, WaitingOnAPortNobodyAnswersRunsOnToTheEndWithTicksServed) {
    // 3DAh belongs to no card on a monochrome machine: a wait for its retrace bit to clear
    // never ends, but time, timer ticks and the run's deadline go on as they would.
    Machine m(MachineConfig{AdapterKind::Mda});
    m.setDeadline(10 * kNsPerSecond);
    EXPECT_THROW(m.waitPort(0x3DA, 0x08, 0x00), RunStopped);
    EXPECT_EQ(m.now(), 10 * kNsPerSecond);
    EXPECT_EQ(test::bdaWord(m, bda::kTickCount), 182);
}

// Each BIOS and DOS call takes a routine's worth of time, whatever else it does.
TEST(Services, EveryBiosAndDosCallTakesTime) {
    struct Case {
        uint8_t vector;
        uint16_t ax;
        int routines;  // the BIOS and DOS routines the call runs through
    };
    const Case cases[] = {
        {0x10, 0x0F00, 1},  // video state
        {0x11, 0x0000, 1},  // equipment list
        {0x12, 0x0000, 1},  // memory size
        {0x15, 0x4F00, 1},  // keyboard intercept
        {0x16, 0x0100, 1},  // one peek that finds no key: no waiting
        {0x16, 0x0200, 1},  // shift states
        {0x1A, 0x0000, 1},  // tick count
        {0x21, 0x3000, 1},  // DOS version
        {0x21, 0x0B00, 2},  // input status, which asks int 16h
    };
    for (const Case& c : cases) {
        Machine m;
        const test::TimeLimit limit(m, 1);
        const Nanos before = m.now();
        call(m, c.vector, c.ax);
        EXPECT_EQ(m.now() - before, c.routines * Machine::kServiceCallNs)
            << std::hex << int(c.vector) << " " << c.ax;
    }
}

// A peek with other work before it returns at once, so a loop paced by the display keeps
// its pace.
TEST(Services, APeekAfterOtherWorkDoesNotWait) {
    const std::function<void(Machine&)> work[] = {
        [](Machine& m) { m.in8(0x61); },
        [](Machine& m) { m.out8(0x80, 0); },
        [](Machine& m) { m.elapse(kNsPerUs); },
    };
    for (const auto& between : work) {
        Machine m;
        const test::TimeLimit limit(m, 1);
        call(m, 0x16, 0x0100);
        between(m);
        const Nanos before = m.now();
        EXPECT_TRUE(call(m, 0x16, 0x0100).zero);
        EXPECT_EQ(m.now() - before, Machine::kServiceCallNs);
    }
}

// The ways a program polls for a key: true once a key is waiting.
struct KeyPoll {
    const char* name;
    std::function<bool(Machine&)> poll;
};

std::vector<KeyPoll> keyPolls() {
    return {
        {"idle call, then the buffer pointers",
         [](Machine& m) {
             m.interrupt(0x28);
             return test::bufferedKeys(m) > 0;
         }},
        {"peek", [](Machine& m) { return !call(m, 0x16, 0x0100).zero; }},
        {"enhanced peek", [](Machine& m) { return !call(m, 0x16, 0x1100).zero; }},
        {"DOS input status", [](Machine& m) { return call(m, 0x21, 0x0B00).al() != 0; }},
    };
}

TEST(Services, PollingLoopsLetTheClockRunOnToAKeyTypedLater) {
    const Nanos keyAt = 2 * kNsPerSecond;
    // Far fewer calls than stepping by the calls' own cost would need.
    const int maxCalls = static_cast<int>(keyAt / Machine::kServiceCallNs / 100);
    for (const KeyPoll& p : keyPolls()) {
        Machine m;
        const test::TimeLimit limit(m, 3);
        m.events().schedule(keyAt, [&m] {
            m.keyboard().keyDown(test::kA);
            m.keyboard().keyUp(test::kA);
        });
        int calls = 0;
        bool seen = false;
        while (!seen && calls < maxCalls) {
            ++calls;
            seen = p.poll(m);
        }
        EXPECT_TRUE(seen) << p.name << ": " << calls << " calls";
        EXPECT_GE(m.now(), keyAt) << p.name;
    }
}

TEST(Services, PollingLoopsEndAtTheDeadline) {
    const Nanos deadline = kNsPerSecond;
    const int maxCalls = static_cast<int>(deadline / Machine::kServiceCallNs / 100);
    for (const KeyPoll& p : keyPolls()) {
        Machine m;
        m.setDeadline(deadline);
        EXPECT_THROW(
            {
                for (int calls = 0; calls < maxCalls; ++calls) p.poll(m);
            },
            RunStopped)
            << p.name;
        EXPECT_EQ(m.now(), deadline) << p.name;
    }
}

TEST(Dos, TeletypeHandlesControlCodesWrapsAndScrolls) {
    Machine m;
    Dos& dos = m.dos();
    dos.writeConsole(
        "AB\rC\nD\x08"
        "E");
    EXPECT_EQ(m.memory().read8(0xB8000), 'C');
    EXPECT_EQ(m.memory().read8(0xB8002), 'B');
    EXPECT_EQ(m.memory().read8(0xB8000 + 160 + 2), 'E');  // LF kept the column, BS stepped back
    // Fill to the bottom: the screen scrolls and the cursor stays on the last row.
    m.memory().write8(0xB8000 + 24 * 160 + 1, 0x1E);
    for (int i = 0; i < 30; ++i) dos.writeConsole("\r\n");
    EXPECT_EQ(test::bdaByte(m, bda::kCursorPositions + 1), 24);
    EXPECT_EQ(m.memory().read8(0xB8000), ' ');
    // 81 characters wrap onto the next row.
    dos.writeConsole(std::string(81, 'x'));
    EXPECT_EQ(test::bdaByte(m, bda::kCursorPositions), 1);
}

TEST(Dos, PrintStringStopsAtDollarAndReturnsIt) {
    Machine m;
    const FarPtr text = m.dos().load(std::vector<uint8_t>{'H', 'i', '$', 'X'});
    const Regs r = call(m, 0x21, Regs{.ax = 0x0900, .dx = text.offset, .ds = text.segment});
    EXPECT_EQ(r.al(), '$');
    EXPECT_EQ(m.memory().read8(0xB8000), 'H');
    EXPECT_EQ(m.memory().read8(0xB8002), 'i');
    EXPECT_EQ(m.memory().read8(0xB8004), ' ');
}

// DOS output writes characters only: the colours already on the screen stay.
TEST(Dos, OutputKeepsTheColoursOfTheCellsItWrites) {
    struct Case {
        const char* name;
        std::function<void(Machine&)> print;
    };
    const Case cases[] = {
        {"AH=02h",
         [](Machine& m) {
             for (char c : std::string("Hello")) {
                 call(m, 0x21, Regs{.ax = 0x0200, .dx = static_cast<uint16_t>(c)});
             }
         }},
        {"AH=09h",
         [](Machine& m) {
             const FarPtr text = m.dos().load(std::vector<uint8_t>{'H', 'e', 'l', 'l', 'o', '$'});
             call(m, 0x21, Regs{.ax = 0x0900, .dx = text.offset, .ds = text.segment});
         }},
    };
    for (const Case& c : cases) {
        Machine m;
        const test::TimeLimit limit(m, 1);
        for (uint32_t i = 0; i < 8; ++i) {
            m.memory().write16(0xB8000 + 2 * i, static_cast<uint16_t>(((0x10 + i) << 8) | '.'));
        }
        c.print(m);
        SCOPED_TRACE(c.name);
        const std::string expected = "Hello...";
        for (uint32_t i = 0; i < 8; ++i) {
            EXPECT_EQ(m.memory().read8(0xB8000 + 2 * i), expected[i]) << i;
            EXPECT_EQ(m.memory().read8(0xB8000 + 2 * i + 1), 0x10 + i) << i;
        }
        EXPECT_EQ(test::bdaByte(m, bda::kCursorPositions), 5);
    }
}

TEST(Dos, TerminateUnwindsFromAnyDepthWithItsCode) {
    Machine m;
    const FarPtr inner = m.dos().installCode([&](Regs&) { call(m, 0x21, 0x4C2A); });
    try {
        Regs r;
        m.callFar(inner, r);
        FAIL() << "terminate returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 42);
    }
}

TEST(Dos, PrefixCarriesTheCommandTail) {
    Machine m;
    m.dos().createProcess("/VGA /W05");
    const uint16_t psp = call(m, 0x21, 0x6200).bx;
    const uint32_t base = uint32_t{psp} << 4;
    EXPECT_EQ(m.memory().read8(base + 0x80), 9);
    EXPECT_EQ(m.memory().read8(base + 0x81), '/');
    EXPECT_EQ(m.memory().read8(base + 0x89), '5');
    EXPECT_EQ(m.memory().read8(base + 0x8A), 0x0D);
}

TEST(Dos, GetAndSetVector) {
    Machine m;
    call(m, 0x21, Regs{.ax = 0x2560, .dx = 0x1234, .ds = 0x5678});
    const Regs r = call(m, 0x21, 0x3560);
    EXPECT_EQ(r.es, 0x5678);
    EXPECT_EQ(r.bx, 0x1234);
    EXPECT_EQ(m.vector(0x60), (FarPtr{0x5678, 0x1234}));
}

}  // namespace
}  // namespace pc
