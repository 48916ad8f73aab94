// The show list and the show runner: programs one after another on one PC, looping, and
// lists refused before anything starts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dos/dos.h"
#include "show/catalogue.h"
#include "show/show_list.h"
#include "show/show_runner.h"
#include "support.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using pc::kNsPerSecond;

const std::vector<std::string> kNames = {"echo", "selfview"};

TEST(ShowList, ReadsProgramsArgumentsKeysAndHolds) {
    const std::string text =
        "\xEF\xBB\xBF# a comment\r\n"
        "\n"
        "  echo /a  b --keys 2:Esc,3:A --exit-hold 1.5\r\n"
        "\techo -- --keys 1:A\n"
        "selfview /W05 --container pic.bin";
    const std::vector<ShowEntry> entries = parseShowList(text, "my.show", kNames);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].line, 3);
    EXPECT_EQ(entries[0].program, "echo");
    EXPECT_EQ(entries[0].commandTail, "/a b");
    ASSERT_EQ(entries[0].keys.size(), 2u);
    EXPECT_EQ(entries[0].keys[0].time, 2 * kNsPerSecond);
    EXPECT_EQ(entries[0].exitHold, kNsPerSecond * 3 / 2);
    EXPECT_EQ(entries[1].commandTail, "--keys 1:A");  // after --, the program's own
    EXPECT_TRUE(entries[1].keys.empty());
    EXPECT_FALSE(entries[1].exitHold);
    EXPECT_EQ(entries[2].containerPath, "pic.bin");
}

TEST(ShowList, RefusesABrokenLineNamingFileAndLine) {
    struct Case {
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {"echo\nplasma /x\n", "my.show:2: unknown program 'plasma' (echo, selfview)"},
        {"echo --headless\n", "my.show:1: --headless is not for one program"},
        {"echo --record=a.gif\n", "my.show:1: --record is not for one program"},
        {"# x\necho --keys 1:Nope\n", "my.show:2: --keys: "},
        {"echo --exit-hold soon\n", "my.show:1: --exit-hold: "},
        {"echo -keys 1:A\n", "my.show:1: unknown option -keys"},
        {"echo " + std::string(127, 'x') + "\n", "my.show:1: the DOS command tail is 127"},
        {std::string("echo a\0b\n", 9), "my.show:1: a NUL byte"},
        {"# only comments\n\n", "my.show: no programs in the list"},
        {"", "my.show: no programs in the list"},
    };
    for (const Case& c : cases) {
        try {
            parseShowList(c.text, "my.show", kNames);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ShowListError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
                << e.what() << " / expected: " << c.says;
        }
    }
}

TEST(ShowList, BuiltInListPlaysTheWholeCollection) {
    std::vector<std::string> names;
    for (const pc::ProgramInfo& program : catalogue()) names.push_back(program.name);
    const std::vector<ShowEntry> entries = parseShowList(builtInShowList(), "built-in", names);
    std::vector<std::string> played;
    for (const ShowEntry& entry : entries) played.push_back(entry.program);
    EXPECT_EQ(played, names);
}

// Prints its command tail and how many times it ran on this machine, waits for a key, and
// ends with the key's character.
void countingEcho(pc::Machine& m) {
    const uint8_t runs =
        static_cast<uint8_t>(m.memory().read8(0x4F0) + 1);  // intra-application area
    m.memory().write8(0x4F0, runs);
    m.dos().writeConsole("run " + std::to_string(runs));
    const pc::Regs key = pc::test::call(m, 0x16, 0x0000);
    pc::test::call(m, 0x21, static_cast<uint16_t>(0x4C00 | key.al()));
}

class ShowRuns : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("show_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string writeList(const std::string& text) const {
        std::ofstream(path("list.show")) << text;
        return path("list.show");
    }
    int run(std::vector<std::string> args) {
        std::ostringstream out, err;
        const std::vector<pc::ProgramInfo> collection = {{"echo", countingEcho}};
        const int status = runShow(args, collection, nullptr, out, err, false);
        out_ = out.str();
        err_ = err.str();
        return status;
    }
    fs::path dir_;
    std::string out_, err_;
};

TEST_F(ShowRuns, PlaysTheListAtOnePromptAndLoops) {
    const std::string list = writeList(
        "echo first --keys 1:A --exit-hold 1\n"
        "echo second --keys 1:B --exit-hold 0\n");
    EXPECT_EQ(run({"--headless", "--loop", "2", "--final-screen", "text", list}), 'b');
    // Each program is typed at the prompt the one before left (or after it, when the
    // closing screen was not held); the machine is the same.
    EXPECT_EQ(out_,
              "C:\\>echo first\n"
              "run 1C:\\>echo second\n"
              "run 2C:\\>echo first\n"
              "run 3C:\\>echo second\n"
              "run 4\n")
        << err_;
}

TEST_F(ShowRuns, StopAfterEndsALoopForEver) {
    const std::string list = writeList("echo --keys 1:A\n");
    // Each turn: 1 s to the key, then the default hold of 5 s.
    EXPECT_EQ(run({"--headless", "--loop", "--stop-after", "20", "--dump",
                   "exit:text:" + path("t.bin"), "--final-screen", "none", list}),
              pc::kExitStopped);
    std::ifstream text(path("t.bin"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("r\au\an\a \a4"), std::string::npos) << "the fourth turn runs at 18 s";
}

TEST_F(ShowRuns, RefusesBadInputBeforeAnythingStarts) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::string good = writeList("echo --keys 1:A\n");
    fs::create_directory(path("folder.show"));
    const Case cases[] = {
        {{"--headless", path("missing.show")}, "cannot read the show list"},
        {{"--headless", path("folder.show")}, "is a folder"},
        {{"--headless", "--keys", "1:A", good}, "--keys: each program's keys go on its line"},
        {{"--headless", "--loop", good}, "loops for ever needs --stop-after"},
        {{"--headless", "--loop", "0", good}, "--loop '0'"},
        {{"--headless", "--loop=x", good}, "--loop 'x'"},
        {{"--headless", "--loop", "2", "--loop", "3", good}, "--loop is given twice"},
        {{"--headless", good, good}, "one show list at most"},
        {{"--headless", "--screenshot", "exit:" + path("no/such/dir/a.png"), good}, "a.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), pc::kExitUsage) << c.says;
        EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
        EXPECT_NE(err_.find("artpack-show: "), std::string::npos) << err_;
        EXPECT_NE(err_.find(c.says), std::string::npos) << err_;
        EXPECT_EQ(out_, "");
    }
    const std::string broken = writeList("echo\nnope\n");
    EXPECT_EQ(run({"--headless", broken}), pc::kExitUsage);
    EXPECT_NE(err_.find("list.show:2: unknown program 'nope'"), std::string::npos) << err_;
}

}  // namespace
}  // namespace show
