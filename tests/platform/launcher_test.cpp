#include "host/launcher/launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/launcher/final_screen.h"
#include "host/launcher/host_options.h"
#include "support.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

TEST(KeyScript, ParsesEventsAndNamesTheBadOnes) {
    const std::vector<KeyEvent> events =
        parseKeyScript("2.5:Esc, 0:a, 1:LShift+,1.25:LShift-,3:0x1c,4:CtrlBreak,5:Pause,6:kpminus");
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0].time, 2'500'000'000);
    EXPECT_EQ(events[0].steps, (std::vector<KeyStep>{{KeyStep::Kind::Down, {0x01}, 0},
                                                     {KeyStep::Kind::Up, {0x01}, 0}}));
    EXPECT_EQ(events[1].steps[0].key, (ScanKey{0x1E}));
    EXPECT_EQ(events[2].steps, (std::vector<KeyStep>{{KeyStep::Kind::Down, {0x2A}, 0}}));
    EXPECT_EQ(events[3].steps, (std::vector<KeyStep>{{KeyStep::Kind::Up, {0x2A}, 0}}));
    EXPECT_EQ(events[4].steps, (std::vector<KeyStep>{{KeyStep::Kind::RawByte, {}, 0x1C}}));
    EXPECT_EQ(events[5].steps.size(), 4u);
    EXPECT_EQ(events[6].steps,
              (std::vector<KeyStep>{{KeyStep::Kind::Down, {0x45, false, true}, 0}}));
    EXPECT_EQ(events[7].steps[0].key, (ScanKey{0x4A}));

    struct Bad {
        const char* script;
        const char* mentions;
    };
    const Bad bad[] = {
        {"Esc", "TIME:KEY"},
        {"x:Esc", "'x'"},
        {"1:Nope", "Nope"},
        {"1:0x123", "0x00 to 0xFF"},
        {"1:Esc,", "empty"},
        {"-1:Esc", "'-1'"},
        {"1.0000000001:A", "nanosecond"},
        {"1:Pause+", "Pause+"},
    };
    for (const Bad& b : bad) {
        try {
            parseKeyScript(b.script);
            ADD_FAILURE() << b.script << " was accepted";
        } catch (const ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(b.mentions), std::string::npos) << e.what();
        }
    }
}

TEST(HostOptions, ParsesTheContract) {
    const std::vector<std::string> args = {
        "--headless", "--keys",          "2:Space", "--stop-after=10", "--screenshot", "1:a.png",
        "--dump",     "exit:vram:v.bin", "/VGA",    "--final-screen",  "none",         "--",
        "--x"};
    const HostOptions o = parseHostOptions(args);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.keys.size(), 1u);
    EXPECT_EQ(o.stopAfter, 10 * kNsPerSecond);
    ASSERT_EQ(o.screenshots.size(), 1u);
    EXPECT_EQ(o.screenshots[0].when.time, kNsPerSecond);
    ASSERT_EQ(o.dumps.size(), 1u);
    EXPECT_TRUE(o.dumps[0].when.atExit);
    EXPECT_EQ(o.dumps[0].what, DumpKind::Vram);
    EXPECT_EQ(o.finalScreen, FinalScreenMode::None);
    EXPECT_EQ(o.commandTail(), "/VGA --x");
}

TEST(HostOptions, RejectsBadOptionsWithOneLine) {
    const std::vector<std::vector<std::string>> bad = {
        {"--nope"},
        {"--keys"},
        {"--keys", "1:Bogus"},
        {"--stop-after", "soon"},
        {"--screenshot", "x.png"},
        {"--dump", "1:regs:x"},
        {"--final-screen", "html"},
        {"--adapter", "cga9"},
        {"--headless=yes"},
    };
    for (const auto& args : bad) {
        try {
            parseHostOptions(args);
            ADD_FAILURE() << args[0] << " was accepted";
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
    }
}

TEST(HostOptions, AdapterKindsAndTheDumpsEachCardHas) {
    EXPECT_EQ(parseHostOptions(std::vector<std::string>{"--adapter", "vga-mono"}).adapter,
              AdapterKind::VgaMono);
    EXPECT_EQ(parseHostOptions(std::vector<std::string>{"--adapter=tseng"}).adapter,
              AdapterKind::Tseng);
    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    const Bad bad[] = {
        {{"--adapter", "svga"},
         "unknown kind 'svga' (vga, ega, cga, hercules, mda, vga-mono, "
         "paradise, ati, trident, tseng)"},
        {{"--dump", "1:planes:p.bin", "--adapter", "cga"}, "the cga has no planes"},
        {{"--adapter", "ega", "--dump", "exit:dac:d.bin"}, "the ega has no DAC"},
        {{"--adapter", "hercules", "--dump", "exit:dac:d.bin"}, "the hercules has no DAC"},
    };
    for (const Bad& b : bad) {
        try {
            parseHostOptions(b.args);
            ADD_FAILURE() << b.args[1] << " was accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
        }
    }
}

TEST(FinalScreen, PrintsRowsToTheCursorAsUtf8) {
    TextSnapshot s;
    s.characters.assign(80 * 25, ' ');
    s.attributes.assign(80 * 25, 0x07);
    s.characters[0] = 0xC9;  // ╔
    s.characters[1] = 'A';
    s.characters[80 + 5] = 0x03;  // ♥
    s.cursorRow = 2;
    s.colours[7] = Rgb{170, 170, 170};
    EXPECT_EQ(formatFinalScreen(s, false),
              "\xE2\x95\x94"
              "A\n     \xE2\x99\xA5\n\n");
    const std::string ansi = formatFinalScreen(s, true);
    EXPECT_NE(ansi.find("\x1b[38;2;170;170;170;48;2;0;0;0m"), std::string::npos);
}

// A tiny program for launcher runs: prints, waits for a key, ends with the key's character.
const ProgramInfo kEcho{"echo", [](Machine& m) {
                            m.dos().writeConsole("press a key");
                            const Regs key = test::call(m, 0x16, 0x0000);
                            test::call(m, 0x21, static_cast<uint16_t>(0x4C00 | key.al()));
                        }};

struct RunResult {
    int status;
    std::string out, err;
};

RunResult launchWith(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = launch(kEcho, args, nullptr, out, err, false);
    return {status, out.str(), err.str()};
}

class LauncherRuns : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("launcher_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(LauncherRuns, ExitStatusScreenAndCaptures) {
    const RunResult r =
        launchWith({"--headless", "--keys", "1:A", "--screenshot", "0.5:" + path("s.png"), "--dump",
                    "exit:text:" + path("t.bin"), "--dump", "0:bda:" + path("b.bin"), "/x y"});
    EXPECT_EQ(r.status, 'a');
    EXPECT_EQ(r.out, "C:\\>echo /x y\npress a key\n");
    EXPECT_TRUE(fs::exists(path("s.png")));
    EXPECT_EQ(fs::file_size(path("t.bin")), 4000u);
    EXPECT_EQ(fs::file_size(path("b.bin")), 256u);
    std::ifstream text(path("t.bin"), std::ios::binary);
    EXPECT_EQ(text.get(), 'C');
}

TEST_F(LauncherRuns, DumpsTakeEachCardsOwnMemory) {
    struct Case {
        const char* adapter;
        uintmax_t vramBytes;
        bool planes;
    };
    const Case cases[] = {
        {"vga", 65536, true},       {"vga-mono", 65536, true}, {"ega", 262144, true},
        {"paradise", 524288, true}, {"cga", 16384, false},     {"hercules", 65536, false},
        {"mda", 4096, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter);
        std::vector<std::string> args = {"--headless",
                                         "--adapter",
                                         c.adapter,
                                         "--keys",
                                         "1:A",
                                         "--final-screen",
                                         "none",
                                         "--dump",
                                         "exit:vram:" + path("v.bin"),
                                         "--dump",
                                         "exit:text:" + path("t.bin")};
        if (c.planes) {
            args.push_back("--dump");
            args.push_back("exit:planes:" + path("p.bin"));
        }
        const RunResult r = launchWith(args);
        EXPECT_EQ(r.status, 'a') << r.err;
        EXPECT_EQ(fs::file_size(path("v.bin")), c.vramBytes);
        if (c.planes) {
            EXPECT_EQ(fs::file_size(path("p.bin")), 4u * 65536);
        }
        // The text dump reads the card's own text memory (B000h on the monochrome ones),
        // where the prompt the program was started from stands.
        std::ifstream text(path("t.bin"), std::ios::binary);
        std::string start(5, ' ');
        text.read(start.data(), 5);
        EXPECT_EQ(start, std::string("C\x07:\x07\\"));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
}

TEST_F(LauncherRuns, CapturesPastTheEndAreReportedNotWritten) {
    const RunResult r = launchWith({"--headless", "--keys", "1:A", "--screenshot",
                                    "5:" + path("late.png"), "--final-screen", "none"});
    EXPECT_EQ(r.status, 'a');
    EXPECT_NE(r.err.find("late.png not written: the run ended at 1.0"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(path("late.png")));
}

TEST_F(LauncherRuns, HeadlessRunWithNobodyTypingEndsAfterTheIdleLimit) {
    const RunResult r = launchWith({"--headless", "--keys", "2:LShift", "--final-screen", "none"});
    EXPECT_EQ(r.status, kExitStopped);
    EXPECT_NE(r.err.find("stopped after 602.000 s"), std::string::npos) << r.err;
}

TEST_F(LauncherRuns, StopAfterEndsWith124) {
    const RunResult r = launchWith({"--headless", "--stop-after", "2", "--final-screen", "none"});
    EXPECT_EQ(r.status, kExitStopped);
    EXPECT_EQ(r.out, "");
}

TEST_F(LauncherRuns, BadInputFailsBeforeRunningAndLeavesNoFile) {
    const std::vector<std::vector<std::string>> bad = {
        {"--headless", "--bogus"},
        {"--headless", "--screenshot", "1:" + path("missing/dir/s.png")},
        {"--headless", "--dump", "1:dac:" + path("nodir/d.bin")},
        {"--headless", "--record", path("r.avi")},
        {"--keys", "1:A"},  // a window is asked for, but the launcher has none
        {"--headless", "--container", path("c.bin")},  // only selfview shows a container
    };
    for (const auto& args : bad) {
        const RunResult r = launchWith(args);
        EXPECT_EQ(r.status, kExitUsage) << args[1];
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
}  // namespace pc
