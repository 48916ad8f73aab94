// embed-blocks run from the shell: names and paths that would not give compiling code, or that
// would carry text out of the generated comment, are refused; both outputs or neither.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/file_bytes.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using tools_test::TempDir;
using tools_test::ToolRun;

struct EmbedCase {
    std::string name;
    std::map<std::string, std::string> options;  // replacing the usual values
    std::vector<std::string> blocks;             // NAME FILE ...; files in the inputs
    std::string mention;                         // in the refusal
};

void PrintTo(const EmbedCase& c, std::ostream* os) {
    *os << c.name;
}

// The command line; {out} in an option's value stands for the output folder.
std::string commandLine(const TempDir& in, const TempDir& out, const EmbedCase& c) {
    std::map<std::string, std::string> options = {{"--namespace", "art::blocks"},
                                                  {"--header-name", "blocks.h"},
                                                  {"--header-out", "{out}/blocks.h"},
                                                  {"--source-out", "{out}/blocks.cpp"}};
    for (const auto& [option, value] : c.options) options[option] = value;
    std::string line;
    for (auto [option, value] : options) {
        if (value.starts_with("{out}")) value = out.path().string() + value.substr(5);
        line += option + " '" + value + "' ";
    }
    for (size_t i = 0; i + 1 < c.blocks.size(); i += 2) {
        line += "'" + c.blocks[i] + "' '" + (in / c.blocks[i + 1]).string() + "' ";
    }
    return line;
}

class EmbedRefusal : public testing::TestWithParam<EmbedCase> {};

TEST_P(EmbedRefusal, OneVisibleLineAndNoOutput) {
    const EmbedCase& c = GetParam();
    const TempDir in;
    const TempDir out;
    for (size_t i = 1; i < c.blocks.size(); i += 2) {
        tools_test::writeBytes(in / c.blocks[i], tools_test::bytesOf("abc"));
    }
    const ToolRun run = tools_test::runTool(TOOLS_TEST_EMBED_BLOCKS, in, commandLine(in, out, c));
    EXPECT_EQ(WEXITSTATUS(run.exitStatus), 2) << run.stderrText;
    EXPECT_EQ(run.stderrText.rfind("embed-blocks: ", 0), 0u) << run.stderrText;
    EXPECT_NE(run.stderrText.find(c.mention), std::string::npos) << run.stderrText;
    EXPECT_LT(run.stderrText.size(), 400u);
    ASSERT_TRUE(run.stderrText.ends_with('\n'));
    EXPECT_TRUE(std::ranges::none_of(run.stderrText.substr(0, run.stderrText.size() - 1),
                                     [](char b) { return b >= 0 && b < 0x20; }))
        << run.stderrText;
    EXPECT_TRUE(out.files().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, EmbedRefusal,
    testing::Values(
        EmbedCase{"VeryLongName", {}, {std::string(30000, 'n'), "a.bin"}, "30000 characters"},
        EmbedCase{"KeywordNamespace", {{"--namespace", "int"}}, {"a", "a.bin"}, "'int'"},
        EmbedCase{"KeywordInsideNamespace",
                  {{"--namespace", "art::class::blocks"}},
                  {"a", "a.bin"},
                  "'class'"},
        EmbedCase{"KeywordName", {}, {"delete", "a.bin"}, "'delete'"},
        EmbedCase{"AlternativeTokenName", {}, {"and", "a.bin"}, "'and'"},
        EmbedCase{"ReservedName", {}, {"__LINE__", "a.bin"}, "'__LINE__'"},
        EmbedCase{"MacroName", {}, {"INT8_MAX", "a.bin"}, "'INT8_MAX'"},
        EmbedCase{"LongNamespace",
                  {{"--namespace", std::string(200, 'n')}},
                  {"a", "a.bin"},
                  "200 characters"},
        EmbedCase{"DuplicateName", {}, {"a", "a.bin", "a", "b.bin"}, "'a'"},
        EmbedCase{"QuoteInHeaderName",
                  {{"--header-name", "bl\"ocks.h"}},
                  {"a", "a.bin"},
                  "--header-name"},
        EmbedCase{"LineBreakInHeaderName",
                  {{"--header-name", "blocks\n.h"}},
                  {"a", "a.bin"},
                  "--header-name"},
        EmbedCase{"OneFileForBothOutputs",
                  {{"--source-out", "{out}/blocks.h"}},
                  {"a", "a.bin"},
                  "--source-out"},
        EmbedCase{"OneFileSpelledTwoWays",
                  {{"--source-out", "{out}/./blocks.h"}},
                  {"a", "a.bin"},
                  "--source-out"},
        EmbedCase{"LineBreakInPath", {}, {"a", "a\n#error injected\n.bin"}, "\\x0a#error"},
        EmbedCase{"CarriageReturnInPath", {}, {"a", "a\r#error injected\r.bin"}, "\\x0d#error"}),
    tools_test::CaseName());

TEST(EmbedOutputs, SourceThatCannotBeWrittenLeavesTheHeaderAsItWas) {
    const TempDir in;
    const TempDir out;
    tools_test::writeBytes(in / "a.bin", tools_test::bytesOf("abc"));
    const std::vector<uint8_t> previous = tools_test::bytesOf("// the previous header\n");
    tools_test::writeBytes(out / "blocks.h", previous);
    const EmbedCase c{"", {{"--source-out", "{out}/missing/blocks.cpp"}}, {"a", "a.bin"}, ""};
    const ToolRun run = tools_test::runTool(TOOLS_TEST_EMBED_BLOCKS, in, commandLine(in, out, c));
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_NE(run.stderrText.find((out / "missing/blocks.cpp").string()), std::string::npos)
        << run.stderrText;
    EXPECT_EQ(content::readFileBytes(out / "blocks.h"), previous);
    EXPECT_EQ(out.files().size(), 1u);
}

TEST(EmbedOutputs, InputPathsAreQuotedInTheGeneratedComment) {
    const TempDir in;
    const TempDir out;
    tools_test::writeBytes(in / "a.bin", tools_test::bytesOf("abc"));
    const ToolRun run = tools_test::runTool(TOOLS_TEST_EMBED_BLOCKS, in,
                                            commandLine(in, out, {"", {}, {"a", "a.bin"}, ""}));
    ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
    for (const char* output : {"blocks.h", "blocks.cpp"}) {
        const std::vector<uint8_t> bytes = content::readFileBytes(out / output);
        const std::string text(bytes.begin(), bytes.end());
        const std::string firstLine = text.substr(0, text.find('\n'));
        EXPECT_NE(firstLine.find("\"" + (in / "a.bin").string() + "\""), std::string::npos)
            << firstLine;
    }
}

}  // namespace
