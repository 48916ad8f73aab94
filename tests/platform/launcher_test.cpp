/*
 * Checks the host side of the emulator: parsing of --keys scripts and the other host options, the
 * UTF-8 and ANSI rendering of the final text screen, and whole runs through launch(). The
 * LauncherRuns fixture gives each test process its own temporary folder, which capture options
 * write into. launchWith runs the small kEcho program with the given arguments and collects its
 * exit status and both output streams as strings. Each run case then checks the status, standard
 * output, the lines of standard error and which files exist, and clears the folder between cases
 * so one case's files never satisfy the next.
 */
#include "host/launcher/launcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "host/launcher/final_screen.h"
#include "host/launcher/host_options.h"
#include "support.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

TEST(KeyScript, ParsesEventsAndNamesTheBadOnes) {
    // Events stay in script order rather than being sorted by time, and a space after a comma is
    // allowed; times are seconds turned into nanoseconds, so 2.5 becomes 2'500'000'000.
    const std::vector<KeyEvent> events =
        parseKeyScript("2.5:Esc, 0:a, 1:LShift+,1.25:LShift-,3:0x1c,4:CtrlBreak,5:Pause,6:kpminus");
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0].time, 2'500'000'000);
    // A bare key name becomes a press followed by a release of the same scan code at the same
    // time.
    EXPECT_EQ(events[0].steps, (std::vector<KeyStep>{{KeyStep::Kind::Down, {0x01}, 0},
                                                     {KeyStep::Kind::Up, {0x01}, 0}}));
    EXPECT_EQ(events[1].steps[0].key, (ScanKey{0x1E}));
    // A trailing '+' gives a press only and a trailing '-' a release only.
    EXPECT_EQ(events[2].steps, (std::vector<KeyStep>{{KeyStep::Kind::Down, {0x2A}, 0}}));
    EXPECT_EQ(events[3].steps, (std::vector<KeyStep>{{KeyStep::Kind::Up, {0x2A}, 0}}));
    // A hexadecimal number becomes a raw byte step with no key attached.
    EXPECT_EQ(events[4].steps, (std::vector<KeyStep>{{KeyStep::Kind::RawByte, {}, 0x1C}}));
    // CtrlBreak expands to four steps rather than to one key.
    EXPECT_EQ(events[5].steps.size(), 4u);
    // Pause yields only a press, of the key with the third ScanKey field set.
    EXPECT_EQ(events[6].steps,
              (std::vector<KeyStep>{{KeyStep::Kind::Down, {0x45, false, true}, 0}}));
    // 'kpminus' names the keypad minus, scan code 4Ah.
    EXPECT_EQ(events[7].steps[0].key, (ScanKey{0x4A}));

    struct Bad {
        const char* script;
        const char* mentions;
    };
    // Each bad script must throw ScriptError with the given text in its message: the missing colon
    // form, the quoted bad time, the unknown name, the byte range, the empty entry after a
    // trailing comma, a time finer than a nanosecond, and the refused Pause+.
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
            // Reached only when parsing did not throw.
            ADD_FAILURE() << b.script << " was accepted";
        } catch (const ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(b.mentions), std::string::npos) << e.what();
        }
    }
}

TEST(HostOptions, ParsesTheContract) {
    // Options may take their value as the next word or after '='. Words that are no host option,
    // and everything after '--', are passed to the program.
    const std::vector<std::string> args = {
        "--headless",   "--keys",  "2:Space",        "--stop-after=10",
        "--screenshot", "1:a.png", "--dump",         "exit:vram:v.bin",
        "/VGA",         "-x",      "--final-screen", "none",
        "--",           "--x"};
    const HostOptions o = parseHostOptions(args);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.keys.size(), 1u);
    // --stop-after is given in seconds and kept in nanoseconds.
    EXPECT_EQ(o.stopAfter, 10 * kNsPerSecond);
    ASSERT_EQ(o.screenshots.size(), 1u);
    EXPECT_EQ(o.screenshots[0].when.time, kNsPerSecond);
    ASSERT_EQ(o.dumps.size(), 1u);
    // The 'exit' prefix marks a capture taken when the run ends instead of at a time.
    EXPECT_TRUE(o.dumps[0].when.atExit);
    EXPECT_EQ(o.dumps[0].what, DumpKind::Vram);
    EXPECT_EQ(o.finalScreen, FinalScreenMode::None);
    // The program's words are joined by single spaces into the DOS command tail; '--x' after '--'
    // belongs to the program and is not an unknown option.
    EXPECT_EQ(o.commandTail(), "/VGA -x --x");
}

TEST(HostOptions, RejectsBadOptionsWithOneLine) {
    // Each of these must throw UsageError with no line break in its message. The cases cover an
    // unknown option, a missing value, a bad value of each kind, and a value given to a flag that
    // takes none.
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
    // The adapter kind can be given as two words or in the '=' form.
    EXPECT_EQ(parseHostOptions(std::vector<std::string>{"--adapter", "vga-mono"}).adapter,
              AdapterKind::VgaMono);
    EXPECT_EQ(parseHostOptions(std::vector<std::string>{"--adapter=tseng"}).adapter,
              AdapterKind::Tseng);
    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    // A dump the chosen card cannot give is refused whether --dump comes before or after
    // --adapter. The messages quote the user's own words.
    const Bad bad[] = {
        {{"--adapter", "svga"},
         "unknown kind 'svga' (vga, ega, cga, hercules, mda, vga-mono, "
         "paradise, ati, trident, tseng)"},
        {{"--dump", "1:planes:p.bin", "--adapter", "cga"}, "the cga has no planes"},
        {{"--adapter", "ega", "--dump", "exit:dac:d.bin"}, "the ega has no DAC"},
        {{"--adapter", "hercules", "--dump", "exit:dac:d.bin"}, "the hercules has no DAC"},
        // What is wrong, in the words the person typed.
        {{"--keys", "1:0x1C+"}, "'+' (press only, release only) goes after a key name"},
        {{"--keys", "1:0x1C-"}, "'-' (press only, release only) goes after a key name"},
        {{"--=x"}, "unknown option --=x"},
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
    // An 80 by 25 snapshot of blanks in attribute 07h, with code page characters that must come
    // out as multi-byte UTF-8.
    TextSnapshot s;
    s.characters.assign(80 * 25, ' ');
    s.attributes.assign(80 * 25, 0x07);
    s.characters[0] = 0xC9;  // ╔
    s.characters[1] = 'A';
    s.characters[80 + 5] = 0x03;  // ♥
    // Rows up to and including the cursor row are printed; the 'x' on row 4 lies below it.
    s.cursorRow = 3;
    s.characters[4 * 80 + 9] = 'x';  // below the cursor: not printed
    // Attribute 07h takes its foreground from colours[7]. Its background, colours[0], keeps its
    // default, which the ANSI check below expects as 0,0,0.
    s.colours[7] = Rgb{170, 170, 170};
    // Rows 2 and 3 are blank: blank rows at the end are left out.
    EXPECT_EQ(formatFinalScreen(s, false),
              "\xE2\x95\x94"
              "A\n     \xE2\x99\xA5\n");
    // With ANSI on, cells get a 24-bit foreground and background colour sequence, and the output
    // resets attributes before its last newline.
    const std::string ansi = formatFinalScreen(s, true);
    EXPECT_NE(ansi.find("\x1b[38;2;170;170;170;48;2;0;0;0m"), std::string::npos);
    // The last five bytes are ESC [ 0 m and the newline.
    EXPECT_EQ(ansi.substr(ansi.size() - 5), "\x1b[0m\n");

    TextSnapshot blank;
    blank.characters.assign(80 * 25, ' ');
    blank.attributes.assign(80 * 25, 0x07);
    // A blank screen prints nothing at all, not even a newline, in either mode.
    blank.cursorRow = 24;
    EXPECT_EQ(formatFinalScreen(blank, false), "");
    EXPECT_EQ(formatFinalScreen(blank, true), "");
}

// A tiny program for launcher runs: prints, waits for a key, ends with the key's character.
const ProgramInfo kEcho{"echo", [](Machine& m) {
                            // The text goes through DOS console output, so it lands on the
                            // emulated screen.
                            m.dos().writeConsole("press a key");
                            // int 16h AH=00h waits for a keystroke; AL holds its character.
                            const Regs key = test::call(m, 0x16, 0x0000);
                            // int 21h AH=4Ch ends the program with AL as the exit status, so
                            // typing A gives status 'a'.
                            test::call(m, 0x21, static_cast<uint16_t>(0x4C00 | key.al()));
                        }};

struct RunResult {
    int status;
    std::string out, err;
};

RunResult launchWith(std::vector<std::string> args) {
    std::ostringstream out, err;
    // Output and errors go into string streams so each test can compare them whole.
    const int status = launch(kEcho, args, nullptr, out, err, false);
    return {status, out.str(), err.str()};
}

class LauncherRuns : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the folder name keeps test processes that run at the same time out of
        // each other's files.
        dir_ = fs::temp_directory_path() / ("launcher_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    // Everything the run wrote is removed, whatever the outcome.
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(LauncherRuns, ExitStatusScreenAndCaptures) {
    // The key at 1 s ends the program. The screenshot at 0.5 s is taken while the program still
    // waits, and the BDA dump at 0 s before it has done anything.
    const RunResult r =
        launchWith({"--headless", "--keys", "1:A", "--screenshot", "0.5:" + path("s.png"), "--dump",
                    "exit:text:" + path("t.bin"), "--dump", "0:bda:" + path("b.bin"), "/x y"});
    EXPECT_EQ(r.status, 'a');
    // With no --final-screen given, standard output carries the last screen's text up to the
    // cursor: the prompt with the command tail, then the program's line.
    EXPECT_EQ(r.out, "C:\\>echo /x y\npress a key\n");
    EXPECT_TRUE(fs::exists(path("s.png")));
    // The text dump holds 80 by 25 cells of character and attribute, 4000 bytes; the BDA dump is
    // 256 bytes.
    EXPECT_EQ(fs::file_size(path("t.bin")), 4000u);
    EXPECT_EQ(fs::file_size(path("b.bin")), 256u);
    std::ifstream text(path("t.bin"), std::ios::binary);
    // The screen begins with the prompt's drive letter.
    EXPECT_EQ(text.get(), 'C');
}

TEST_F(LauncherRuns, DumpsTakeEachCardsOwnMemory) {
    struct Case {
        const char* adapter;
        uintmax_t vramBytes;
        bool planes;
    };
    // The VRAM dump size of each card, and whether it has planes to dump.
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
        // Only cards with planes are asked for a planes dump; asking a CGA for one is a usage
        // error.
        if (c.planes) {
            args.push_back("--dump");
            args.push_back("exit:planes:" + path("p.bin"));
        }
        const RunResult r = launchWith(args);
        EXPECT_EQ(r.status, 'a') << r.err;
        EXPECT_EQ(fs::file_size(path("v.bin")), c.vramBytes);
        if (c.planes) {
            // The planes dump is four planes of 64 KiB each, 262144 bytes, on every planar card
            // listed.
            EXPECT_EQ(fs::file_size(path("p.bin")), 4u * 65536);
        }
        // The text dump reads the card's own text memory (B000h on the monochrome ones),
        // where the prompt the program was started from stands.
        std::ifstream text(path("t.bin"), std::ios::binary);
        std::string start(5, ' ');
        text.read(start.data(), 5);
        // Characters alternate with their attribute byte 07h: the 'C', ':' and backslash of the
        // prompt.
        EXPECT_EQ(start, std::string("C\x07:\x07\\"));
        // The folder is emptied and made again so the next card's files are its own.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
}

TEST_F(LauncherRuns, CapturesPastTheEndFailTheRun) {
    // The screenshot at 5 s can never be taken: the program exits at 1 s and the run ends 3 s
    // later.
    const RunResult r = launchWith({"--headless", "--keys", "1:A", "--screenshot",
                                    "5:" + path("late.png"), "--final-screen", "none"});
    // A capture left unwritten turns the whole run into a usage failure, and the one line names
    // both the file and the status it replaced.
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The program ends at 1 s; its last screen is held for 3 s.
    EXPECT_NE(r.err.find("late.png not written: the run ended at 4.0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("exit status 2 instead of " + std::to_string('a')), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(path("late.png")));
}

TEST_F(LauncherRuns, FolderThatTakesNoFilesIsNamedAsSuch) {
    // /proc exists, but no file can be created in it.
    const RunResult r =
        launchWith({"--headless", "--keys", "1:A", "--screenshot", "1:/proc/a.png"});
    // The message names the folder and the reason, not just the file.
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_NE(r.err.find("cannot write /proc/a.png: the folder /proc does not let files be created "
                         "in it"),
              std::string::npos)
        << r.err;
}

TEST_F(LauncherRuns, FarKeyTimeGetsANoteAndTheRunGoesAhead) {
    // A key at 2500 s gets one note, with minutes rounded down (2500 / 60 = 41.7 gives 41). The
    // run still ends at the first key with 'a'.
    const RunResult far =
        launchWith({"--headless", "--keys", "1:A,2500:Esc", "--final-screen", "none"});
    EXPECT_EQ(far.status, 'a');
    EXPECT_EQ(std::count(far.err.begin(), far.err.end(), '\n'), 1) << far.err;
    EXPECT_NE(far.err.find("note: a key at 2500.000 s waits for 41 minutes of virtual time"),
              std::string::npos)
        << far.err;
    const RunResult near =
        launchWith({"--headless", "--keys", "1:A,999:Esc", "--final-screen", "none"});
    // At 999 s no note is given, so standard error stays empty.
    EXPECT_EQ(near.err, "");
}

TEST_F(LauncherRuns, HeadlessRunWithNobodyTypingEndsAfterTheIdleLimit) {
    // LShift alone makes no keystroke, so the program waits until the launcher gives up.
    const RunResult r = launchWith({"--headless", "--keys", "2:LShift", "--final-screen", "none"});
    EXPECT_EQ(r.status, kExitIdle);
    // The idle ending must differ from the --stop-after ending, and the usage text must list its
    // status.
    EXPECT_NE(kExitIdle, kExitStopped);
    const std::string status = "exit status " + std::to_string(kExitIdle);
    EXPECT_NE(r.err.find("stopped after 602.000 s"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(status), std::string::npos) << r.err;
    EXPECT_NE(hostUsage("echo").find(std::to_string(kExitIdle)), std::string::npos);
}

TEST_F(LauncherRuns, StopAfterEndsWith124) {
    // Without keys the program never ends; the run stops at the 2 s limit and prints nothing,
    // since the final screen is off.
    const RunResult r = launchWith({"--headless", "--stop-after", "2", "--final-screen", "none"});
    EXPECT_EQ(r.status, kExitStopped);
    EXPECT_EQ(r.out, "");
}

// The bytes waiting in a FIFO's read end, without blocking.
std::string drain(int fd) {
    // Reads until read returns 0 at end of file, or -1, as the non-blocking descriptor gives when
    // nothing is left.
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    return got;
}

TEST_F(LauncherRuns, CapturesWriteThroughLinksAndIntoFifos) {
    struct Capture {
        const char* option;
        const char* when;  // prefix of the value
        const char* name;
        const char* magic;  // how the file begins
    };
    // Dumps have no fixed header, so only their size is checked; the PNG and GIF captures must
    // begin with their signatures.
    const Capture captures[] = {
        {"--screenshot", "1:", "s.png", "\x89PNG"},
        {"--dump", "1:dac:", "d.bin", ""},
        {"--dump", "exit:bda:", "b.bin", ""},
        {"--record", "", "r.gif", "GIF89a"},
    };
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "FIFO" : "link");
        std::vector<std::string> args = {"--headless", "--keys", "2:A", "--final-screen", "none"};
        std::vector<int> readers;
        for (const Capture& c : captures) {
            const std::string at = path(c.name);
            if (fifo) {
                // The read end is opened first and non-blocking, so it opens without a writer and
                // is ready when the launcher opens the FIFO for writing.
                ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
                readers.push_back(::open(at.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
                ::fcntl(readers.back(), F_SETPIPE_SZ, 1 << 20);
            } else {
                // The target starts with three bytes, so a size above 3 below shows that the
                // capture replaced them.
                std::ofstream(path(std::string("target-") + c.name)) << "old";
                // A relative link, resolved inside the folder, to its own target file.
                fs::create_symlink(std::string("target-") + c.name, at);
            }
            args.push_back(c.option);
            args.push_back(c.when + at);
        }
        const RunResult r = launchWith(args);
        EXPECT_EQ(r.status, 'a') << r.err;
        for (size_t i = 0; i < std::size(captures); ++i) {
            const Capture& c = captures[i];
            SCOPED_TRACE(c.name);
            std::string written;
            if (fifo) {
                EXPECT_TRUE(fs::is_fifo(path(c.name)));
                // Whatever the launcher wrote into the FIFO is read only now, after the run.
                written = drain(readers[i]);
                ::close(readers[i]);
            } else {
                // The link must still be a link after the run, with the capture in its target.
                EXPECT_TRUE(fs::is_symlink(path(c.name)));
                std::ifstream in(path(std::string("target-") + c.name), std::ios::binary);
                written.assign(std::istreambuf_iterator<char>(in), {});
            }
            EXPECT_GT(written.size(), 3u);
            // An empty magic compares an empty prefix, so for dumps only the size check above
            // counts.
            EXPECT_EQ(written.substr(0, std::strlen(c.magic)), c.magic);
        }
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
}

TEST_F(LauncherRuns, LongOutputNamesAreAccepted) {
    // Names of 250 characters each, with the folder path before them.
    const std::string shot = std::string(246, 's') + ".png";
    const std::string dump = std::string(246, 'd') + ".bin";
    const std::string record = std::string(246, 'r') + ".gif";
    const RunResult r = launchWith({"--headless", "--keys", "1:A", "--final-screen", "none",
                                    "--screenshot", "0.5:" + path(shot), "--dump",
                                    "exit:bda:" + path(dump), "--record", path(record)});
    EXPECT_EQ(r.status, 'a') << r.err;
    for (const std::string& name : {shot, dump, record}) {
        // Only the last characters of the name go into the failure message.
        EXPECT_TRUE(fs::is_regular_file(path(name))) << name.substr(240);
    }
}

TEST_F(LauncherRuns, CapturesTheRunCannotTakeAreRefusedBeforeIt) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Captures after the --stop-after time are refused, and so are two captures aimed at one file,
    // even of different kinds or written as ./r.gif.
    const Case cases[] = {
        {{"--stop-after", "2", "--screenshot", "3:" + path("s.png")}, "after --stop-after"},
        {{"--stop-after", "2", "--dump", "2.5:dac:" + path("d.bin")}, "after --stop-after"},
        {{"--screenshot", "1:" + path("a.png"), "--dump", "exit:dac:" + path("a.png")},
         "two captures"},
        {{"--record", path("r.gif"), "--screenshot", "exit:" + path("./r.gif")}, "two captures"},
        {{"--dump", "1:bda:" + path("b.bin"), "--dump", "2:bda:" + path("b.bin")}, "two captures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args = {"--headless", "--keys", "1:A"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = launchWith(args);
        EXPECT_EQ(r.status, kExitUsage);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // The refusal comes before the run, so no file is created.
        EXPECT_TRUE(fs::is_empty(dir_));
    }
    // At --stop-after itself the run still takes it.
    const RunResult r = launchWith({"--headless", "--stop-after", "2", "--final-screen", "none",
                                    "--screenshot", "2:" + path("s.png")});
    EXPECT_EQ(r.status, kExitStopped) << r.err;
    EXPECT_TRUE(fs::exists(path("s.png")));
}

// Waits for a key, runs `between`, waits for another key and ends with its character.
ProgramInfo twoKeys(std::function<void()> between) {
    // between runs on the host between the two key reads, so a test can change files while the
    // program waits.
    return {"twokeys", [between](Machine& m) {
                test::call(m, 0x16, 0x0000);
                between();
                const Regs key = test::call(m, 0x16, 0x0000);
                test::call(m, 0x21, static_cast<uint16_t>(0x4C00 | key.al()));
            }};
}

TEST_F(LauncherRuns, OneFailedCaptureKeepsTheOthers) {
    struct Case {
        const char* option;
        std::string value;  // in sub/, which goes away between the keys at 1 and 3
        std::string failing;
    };
    // The screenshot at 2 s and the exit DAC dump both aim into sub/, which is removed after the
    // key at 1 s.
    const Case cases[] = {
        {"--screenshot", "2:", "late.png"},
        {"--dump", "exit:dac:", "d.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        fs::create_directories(dir_ / "sub");
        const std::string failing = path("sub/" + c.failing);
        const std::vector<std::string> args = {"--headless",
                                               "--keys",
                                               "1:A,3:B",
                                               c.option,
                                               c.value + failing,
                                               "--record",
                                               path("r.gif"),
                                               "--dump",
                                               "exit:bda:" + path("b.bin"),
                                               "--screenshot",
                                               "exit:" + path("e.png")};
        std::ostringstream out, err;
        const int status =
            launch(twoKeys([&] { fs::remove_all(dir_ / "sub"); }), args, nullptr, out, err, false);
        const std::string messages = err.str();
        // The failed capture makes the run a usage failure, yet the program ran, its prompt
        // appears and the other captures are written.
        EXPECT_EQ(status, kExitUsage);
        EXPECT_NE(messages.find("cannot write " + failing), std::string::npos) << messages;
        EXPECT_NE(out.str().find("C:\\>twokeys"), std::string::npos);
        for (const char* kept : {"r.gif", "b.bin", "e.png"}) {
            EXPECT_TRUE(fs::is_regular_file(path(kept))) << kept;
        }
        EXPECT_FALSE(fs::exists(dir_ / "sub"));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
}

TEST_F(LauncherRuns, ARunThatShowsNoFrameRecordsItsLastScreen) {
    // The key at 0 s ends the program at once, yet the recording still holds its last screen.
    const RunResult r =
        launchWith({"--headless", "--keys", "0:A", "--record", path("r.gif"), "--screenshot",
                    "exit:" + path("e.png"), "--final-screen", "text"});
    EXPECT_EQ(r.status, 'a') << r.err;
    EXPECT_EQ(r.out, "C:\\>echo\npress a key\n");
    EXPECT_GT(fs::file_size(path("r.gif")), 0u);
    EXPECT_TRUE(fs::exists(path("e.png")));
}

// Standard output that takes nothing, as /dev/full does.
class FullBuffer : public std::streambuf {
  protected:
    // Every write fails: overflow reports end of file and xsputn takes no bytes, which leaves the
    // stream in a bad state.
    int overflow(int) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(LauncherRuns, OutputThatCannotBeWrittenFailsTheRun) {
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"--headless", "--keys", "1:A", "--final-screen", "text"},
        {"--headless", "--keys", "1:A", "--final-screen", "ansi"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        FullBuffer full;
        std::ostream out(&full);
        std::ostringstream err;
        const int status = launch(kEcho, args, nullptr, out, err, false);
        const std::string messages = err.str();
        // The help text and both final-screen modes must notice the failed write and report it in
        // one line.
        EXPECT_NE(status, 0);
        EXPECT_NE(status, 'a');
        EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
        EXPECT_NE(messages.find("standard output"), std::string::npos) << messages;
    }
}

TEST_F(LauncherRuns, MessagesSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // A blank name, also before '+', and Pause with '+' or '-', in either case, each get their own
    // words. Single-dash spellings of host options get a suggestion. A tail of 60 + 1 + 66 = 127
    // characters is reported with its length, and one word of 127 with the limit of 126.
    const Case cases[] = {
        {{"--keys", "1:"}, "key name is missing"},
        {{"--keys", "1: +"}, "key name is missing"},
        {{"--keys", "1:Pause+"}, "Pause cannot be held down"},
        {{"--keys", "1:pause-"}, "Pause cannot be held down"},
        {{"-stop-after", "5"}, "did you mean --stop-after?"},
        {{"-headless"}, "did you mean --headless?"},
        {{"-record=x.gif"}, "did you mean --record?"},
        {{std::string(60, 'a'), std::string(66, 'b')}, "127 characters"},
        {{std::string(127, 'a')}, "at most 126"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = launchWith(args);
        EXPECT_EQ(r.status, kExitUsage);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The longest tail DOS takes is taken; single-dash words that are no host option are the
    // program's.
    const HostOptions o =
        parseHostOptions(std::vector<std::string>{"-x", "-stop", std::string(117, 'c')});
    // The tail '-x -stop ' plus 117 characters is 2 + 1 + 5 + 1 + 117 = 126, the limit; '-stop'
    // belongs to the program because it is no host option.
    EXPECT_EQ(o.commandTail().size(), 126u);
}

TEST_F(LauncherRuns, MessagesShowControlBytesVisibly) {
    const std::vector<std::vector<std::string>> cases = {
        {"--keys", "1:\x1b[2J"},
        {"--adapter", "\x1b]0;x\x07"},
        {"--screenshot", "1:" + path("missing\x1b[1m/s.png")},
        {"--record", path("r.\x1b[1m")},
        {"--\x1b[31m"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back().size());
        std::vector<std::string> all = {"--headless"};
        all.insert(all.end(), args.begin(), args.end());
        const RunResult r = launchWith(all);
        EXPECT_EQ(r.status, kExitUsage);
        ASSERT_FALSE(r.err.empty());
        // The ESC byte appears as the text \x1b, not as the raw byte.
        EXPECT_NE(r.err.find("\\x1b"), std::string::npos) << r.err;
        // Apart from the final newline, no byte of the message is a control character or DEL.
        EXPECT_TRUE(std::none_of(r.err.begin(), r.err.end() - 1, [](char ch) {
            return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F;
        })) << r.err;
    }
}

TEST_F(LauncherRuns, BadInputFailsBeforeRunningAndLeavesNoFile) {
    // Each bad option, missing folder, unknown record format and option the launcher cannot serve
    // must fail with one line and nothing on standard output.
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
    // None of the failed runs created a file.
    EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
}  // namespace pc
