// What happens after a program ends: the screen held with the DOS prompt, the next program
// typed at that prompt on the same machine, and runs ended by a stop signal.

#include "host/launcher/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "dos/dos.h"
#include "host/launcher/launcher.h"
#include "host/launcher/stop_signals.h"
#include "host/recording/recorder.h"
#include "support.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

// Prints, waits for a key, ends with the key's character.
void echoProgram(Machine& m) {
    m.dos().writeConsole("press a key");
    const Regs key = test::call(m, 0x16, 0x0000);
    test::call(m, 0x21, static_cast<uint16_t>(0x4C00 | key.al()));
}

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("session_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Row `row` of a 4000-byte text dump, trailing blanks cut.
    std::string dumpRow(const std::string& file, int row) const {
        std::ifstream in(path(file), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string text;
        for (int col = 0; col < 80; ++col)
            text += bytes.at(static_cast<size_t>(row * 80 + col) * 2);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    int launchEcho(std::vector<std::string> args, std::string* err = nullptr) {
        std::ostringstream out, errors;
        const int status =
            launch(ProgramInfo{"echo", echoProgram}, args, nullptr, out, errors, false);
        if (err) *err = errors.str();
        return status;
    }

    fs::path dir_;
};

TEST_F(SessionTest, LastScreenIsHeldWithThePromptAtTheCursor) {
    // The program ends at 1 s; the hold shows its screen with the prompt where the cursor was
    // (B, typed ahead, is emptied away first).
    const int status = launchEcho({"--headless", "--keys", "1:A,1:B", "--exit-hold", "2", "--dump",
                                   "exit:text:" + path("exit.bin"), "--dump",
                                   "2.5:text:" + path("held.bin"), "--final-screen", "none"});
    EXPECT_EQ(status, 'a');
    EXPECT_EQ(dumpRow("exit.bin", 1), "press a key");  // the program's own last screen
    EXPECT_EQ(dumpRow("held.bin", 0), "C:\\>echo");
    EXPECT_EQ(dumpRow("held.bin", 1), "press a keyC:\\>");
}

TEST_F(SessionTest, HoldLastsItsTimeOrUntilAKey) {
    struct Case {
        const char* keys;
        const char* hold;
        bool dumpAt3Taken;  // the run still goes on at 3 s
    };
    const Case cases[] = {
        {"1:A", "0", false},          // 0 ends at once
        {"1:A", "1.5", false},        // ends at 2.5 s
        {"1:A", "2.5", true},         // ends at 3.5 s
        {"1:A,2:B", "10", false},     // a key at the prompt ends the hold
        {"0.5:A,0.5:B", "10", true},  // a key typed ahead does not
    };
    for (const Case& c : cases) {
        std::string err;
        const int status =
            launchEcho({"--headless", "--keys", c.keys, "--exit-hold", c.hold, "--dump",
                        "3:bda:" + path("bda.bin"), "--final-screen", "none"},
                       &err);
        EXPECT_EQ(status, c.dumpAt3Taken ? 'a' : kExitUsage) << c.keys << " hold " << c.hold;
        EXPECT_EQ(fs::exists(path("bda.bin")), c.dumpAt3Taken) << c.keys << " hold " << c.hold;
        fs::remove(path("bda.bin"));
    }
}

TEST_F(SessionTest, InAWindowTheHoldWaitsForAKeyOrTheStop) {
    struct Case {
        std::optional<Nanos> stopAfter;
        TurnEnd end;
        Nanos endsAt;
    };
    const Case cases[] = {
        {std::nullopt, TurnEnd::Exited, 5 * kNsPerSecond},  // the key at 5 s
        {3 * kNsPerSecond, TurnEnd::Stopped, 3 * kNsPerSecond},
    };
    for (const Case& c : cases) {
        HostOptions options;  // not headless: as in a window, with nobody to close it here
        options.stopAfter = c.stopAfter;
        std::ostringstream err;
        Session session(options, nullptr, nullptr, err, "echo");
        const TurnResult turn = session.runProgram(
            ProgramStart{"echo", echoProgram, "", parseKeyScript("1:A,5:B"), std::nullopt}, true);
        EXPECT_EQ(turn.end, c.end);
        EXPECT_EQ(turn.status, 'a');  // the program's own, even when the stop cut the hold
        EXPECT_GE(session.machine().now(), c.endsAt);
        EXPECT_LT(session.machine().now(), c.endsAt + kNsPerSecond / 10);
    }
}

TEST_F(SessionTest, ProgramsFollowEachOtherAtThePromptOnOneMachine) {
    HostOptions options;
    options.headless = true;
    options.exitHold = kNsPerSecond;
    options.dumps.push_back({RunMoment{true, 0}, DumpKind::Text, path("end.bin")});
    std::ostringstream out, err;
    Session session(options, nullptr, nullptr, err, "show");

    // The first program hooks the timer tick and ends without unhooking it.
    auto ticksSeen = std::make_shared<int>(0);
    const FarPtr timerBefore = session.machine().vector(0x1C);
    const ProgramStart hooker{"hooker",
                              [ticksSeen](Machine& m) {
                                  const FarPtr hook =
                                      m.dos().installCode([ticksSeen](Regs&) { ++*ticksSeen; });
                                  m.setVector(0x1C, hook);
                                  m.elapse(kNsPerSecond / 2);
                                  m.cli();  // and ends with interrupts off
                                  test::call(m, 0x21, 0x4C07);
                              },
                              "",
                              {},
                              0};  // no closing hold: the next program starts straight after
    const TurnResult first = session.runProgram(hooker, false);
    EXPECT_EQ(first.end, TurnEnd::Exited);
    EXPECT_EQ(first.status, 7);
    EXPECT_GT(*ticksSeen, 5);
    EXPECT_EQ(session.machine().vector(0x1C), timerBefore);  // unhooked when it ended
    const int ticksAtEnd = *ticksSeen;

    // Started with interrupts on, whatever the last program left: the clock ticks.
    const ProgramStart ticker{"ticker",
                              [](Machine& m) {
                                  const uint16_t before = test::bdaWord(m, 0x6C);
                                  m.elapse(kNsPerSecond);
                                  const uint16_t ticks = test::bdaWord(m, 0x6C) - before;
                                  test::call(m, 0x21, static_cast<uint16_t>(0x4C00 | ticks));
                              },
                              "",
                              {},
                              0};
    EXPECT_EQ(session.runProgram(ticker, false).status, 18);  // 18.2 ticks a second
    const ProgramStart typed{"echo", echoProgram, "/x", parseKeyScript("0.5:B"), 0};
    const TurnResult last = session.runProgram(typed, true);
    EXPECT_EQ(last.status, 'b');
    EXPECT_EQ(*ticksSeen, ticksAtEnd);  // the ended program's code never runs again
    EXPECT_TRUE(session.finish(last.status, out, false));

    EXPECT_EQ(dumpRow("end.bin", 0), "C:\\>hooker");
    EXPECT_EQ(dumpRow("end.bin", 1), "C:\\>ticker");
    EXPECT_EQ(dumpRow("end.bin", 2), "C:\\>echo /x");
    EXPECT_EQ(dumpRow("end.bin", 3), "press a key");
}

TEST_F(SessionTest, StopSignalFinishesTheOutputs) {
    const ProgramInfo signalled{"sig", [](Machine& m) {
                                    m.elapse(kNsPerSecond);
                                    std::raise(SIGTERM);
                                    m.elapse(100 * kNsPerSecond);
                                }};
    std::ostringstream out, err;
    const std::vector<std::string> args = {
        "--headless",     "--record", path("r.gif"), "--screenshot", "exit:" + path("exit.png"),
        "--final-screen", "none"};
    const int status = launch(signalled, args, nullptr, out, err, false);
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_TRUE(fs::exists(path("exit.png")));
    // A complete GIF: header, frames, trailer.
    std::ifstream gif(path("r.gif"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(gif)),
                            std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 6u);
    EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
    EXPECT_EQ(bytes.back(), ';');
    // Nothing else is left beside the outputs.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 2);
    // The handler is gone with the run.
    EXPECT_EQ(StopSignals::caught(), 0);
}

}  // namespace
}  // namespace pc
