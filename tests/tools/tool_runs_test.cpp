// Every content tool run from the shell on small inputs of the test's own: a refusal is one
// line on stderr that names the file, and the outputs are either the previous set or none.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/file_bytes.h"
#include "content/indexed_image.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using tools_test::TempDir;
using tools_test::ToolRun;

enum class Kind { Input, Output, Value };

struct Argument {
    std::string option;  // for embed-blocks' NAME FILE pairs, the block name
    std::string value;   // a file in the inputs, a path in the output folder, or as it is
    Kind kind;
};

struct ToolCase {
    std::string name;
    std::string tool;
    std::string binary;
    std::vector<Argument> arguments;
    std::vector<std::string> outputs;  // in the output folder, in the order they are written
    std::string repeated;              // the option the repetition test gives twice
    std::string pictureLimit;          // as a PNG refusal names it
};

void PrintTo(const ToolCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<ToolCase> kTools = {
    {"picshow",
     "picshow-blocks",
     TOOLS_TEST_PICSHOW_BLOCKS,
     {{"--picture", "picture.png", Kind::Input},
      {"--text", "screen.ans", Kind::Input},
      {"--out-dir", "blocks", Kind::Output}},
     {"blocks/picture.bin", "blocks/text.bin"},
     "--picture",
     "320x200"},
    {"scroller",
     "scroller-blocks",
     TOOLS_TEST_SCROLLER_BLOCKS,
     {{"--font", "picture.png", Kind::Input},
      {"--picture", "picture.png", Kind::Input},
      {"--text", "scroll.txt", Kind::Input},
      {"--settings", "settings.txt", Kind::Input},
      {"--out-dir", "blocks", Kind::Output}},
     {"blocks/font.bin", "blocks/config.bin", "blocks/picture.bin"},
     "--text",
     "320x200"},
    {"starshow",
     "starshow-blocks",
     TOOLS_TEST_STARSHOW_BLOCKS,
     {{"--picture", "picture.png", Kind::Input},
      {"--prompt", "screen.ans", Kind::Input},
      {"--closing", "screen.ans", Kind::Input},
      {"--out-dir", "blocks", Kind::Output}},
     {"blocks/picture.bin", "blocks/picturePalette.bin", "blocks/promptScreen.bin",
      "blocks/closingScreen.bin"},
     "--closing",
     "320x200"},
    {"selfview",
     "selfview-picture",
     TOOLS_TEST_SELFVIEW_PICTURE,
     {{"--picture", "picture.png", Kind::Input},
      {"--stream-offset", "0x1DDE", Kind::Value},
      {"--out", "container.bin", Kind::Output}},
     {"container.bin"},
     "--out",
     "640x480"},
    {"embed",
     "embed-blocks",
     TOOLS_TEST_EMBED_BLOCKS,
     {{"--namespace", "test::blocks", Kind::Value},
      {"--header-name", "blocks.h", Kind::Value},
      {"block", "block.bin", Kind::Input},
      {"--header-out", "blocks.h", Kind::Output},
      {"--source-out", "blocks.cpp", Kind::Output}},
     {"blocks.h", "blocks.cpp"},
     "--namespace",
     ""},
};

// The inputs every tool accepts; variant 1 makes every output differ from variant 0's.
void writeInputs(const TempDir& in, int variant) {
    content::IndexedImage image;
    image.width = 320;
    image.height = 200;
    // starshow needs black and its three star colours first.
    image.palette = {{0, 0, 0},       {255, 255, 255}, {195, 195, 195},
                     {121, 121, 121}, {10, 200, 30},   {200, 30, 10}};
    image.pixels.assign(320 * 200, static_cast<uint8_t>(4 + variant));
    content::writeIndexedPng(in / "picture.png", image);
    tools_test::writeBytes(in / "screen.ans",
                           tools_test::bytesOf(variant == 0 ? "\x1b[1;33mHello" : "Bye"));
    tools_test::writeBytes(in / "scroll.txt",
                           tools_test::bytesOf(variant == 0 ? "A{RESTART}" : "B{RESTART}"));
    tools_test::writeBytes(in / "settings.txt",
                           tools_test::bytesOf(variant == 0 ? "" : "scrollSpeed = 4\n"));
    tools_test::writeBytes(in / "block.bin", tools_test::bytesOf(variant == 0 ? "abc" : "abcd"));
}

// A PNG whose header claims width x height pixels of 8-bit palette indices.
std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto chunk = [&](const char* type, std::vector<uint8_t> data) {
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        const auto put32 = [&](uint32_t value) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                png.push_back(static_cast<uint8_t>(value >> shift));
            }
        };
        put32(static_cast<uint32_t>(data.size()));
        png.insert(png.end(), body.begin(), body.end());
        put32(static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    };
    const auto be = [](uint32_t v) {
        return std::vector<uint8_t>{static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                                    static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    };
    std::vector<uint8_t> header = be(width);
    const std::vector<uint8_t> h = be(height);
    header.insert(header.end(), h.begin(), h.end());
    header.insert(header.end(), {8, 3, 0, 0, 0});
    chunk("IHDR", header);
    chunk("PLTE", {0, 0, 0});
    const std::vector<uint8_t> row(2, 0);
    std::vector<uint8_t> packed(64);
    uLongf packedSize = packed.size();
    compress(packed.data(), &packedSize, row.data(), row.size());
    packed.resize(packedSize);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

// The tool's command line, with the values of some options replaced as they are.
std::string commandLine(const ToolCase& tool, const TempDir& in, const TempDir& out,
                        const std::map<std::string, std::string>& replaced = {}) {
    std::string line;
    for (const Argument& a : tool.arguments) {
        std::string value = a.kind == Kind::Input    ? (in / a.value).string()
                            : a.kind == Kind::Output ? (out / a.value).string()
                                                     : a.value;
        if (const auto it = replaced.find(a.option); it != replaced.end()) value = it->second;
        line += a.option + " '" + value + "' ";
    }
    return line;
}

class ToolRuns : public testing::TestWithParam<ToolCase> {
  protected:
    void SetUp() override { writeInputs(in_, 0); }

    std::string arguments(const std::map<std::string, std::string>& replaced = {}) const {
        return commandLine(GetParam(), in_, out_, replaced);
    }

    ToolRun run(const std::string& arguments) const {
        return tools_test::runTool(GetParam().binary, in_, arguments);
    }

    // One line on stderr that starts with `start`, a non-zero exit and no output written.
    void expectRefusal(const ToolRun& result, const std::string& start) const {
        EXPECT_NE(result.exitStatus, 0);
        EXPECT_EQ(result.stderrText.rfind(start, 0), 0u) << result.stderrText;
        EXPECT_EQ(std::ranges::count(result.stderrText, '\n'), 1) << result.stderrText;
        for (const std::string& output : GetParam().outputs) {
            EXPECT_FALSE(fs::exists(out_ / output)) << output;
        }
    }

    std::vector<const Argument*> inputs(bool png) const {
        std::vector<const Argument*> found;
        for (const Argument& a : GetParam().arguments) {
            if (a.kind == Kind::Input && a.value.ends_with(".png") == png) found.push_back(&a);
        }
        return found;
    }

    TempDir in_;
    TempDir out_;
};

TEST_P(ToolRuns, FailedLastOutputLeavesThePreviousSet) {
    const ToolCase& c = GetParam();
    const ToolRun first = run(arguments());
    ASSERT_EQ(first.exitStatus, 0) << first.stderrText;
    std::map<std::string, std::vector<uint8_t>> previous;
    for (const std::string& output : c.outputs) {
        previous[output] = content::readFileBytes(out_ / output);
    }
    // The last output cannot be written any more: a folder has taken its name.
    fs::remove(out_ / c.outputs.back());
    fs::create_directory(out_ / c.outputs.back());
    writeInputs(in_, 1);
    const ToolRun second = run(arguments());
    EXPECT_NE(second.exitStatus, 0);
    EXPECT_EQ(std::ranges::count(second.stderrText, '\n'), 1) << second.stderrText;
    EXPECT_NE(second.stderrText.find((out_ / c.outputs.back()).string()), std::string::npos)
        << second.stderrText;
    for (const std::string& output : c.outputs) {
        if (output == c.outputs.back()) continue;
        EXPECT_EQ(content::readFileBytes(out_ / output), previous[output]) << output;
    }
    for (const auto& entry : fs::recursive_directory_iterator(out_.path())) {
        const std::string name = fs::relative(entry.path(), out_.path()).string();
        EXPECT_TRUE(std::ranges::find(c.outputs, name) != c.outputs.end() ||
                    fs::is_directory(entry.path()))
            << "left behind: " << name;
    }
}

TEST_P(ToolRuns, RepeatedOptionIsRefused) {
    const ToolCase& c = GetParam();
    expectRefusal(run(arguments() + c.repeated + " other"),
                  c.tool + ": " + c.repeated + " given twice");
}

TEST_P(ToolRuns, PngClaimingAHugeSizeIsRefusedBeforeAllocating) {
    const auto huge = in_ / "huge.png";
    tools_test::writeBytes(huge, pngClaiming(1'000'000, 1'000'000));
    for (const Argument* input : inputs(true)) {
        SCOPED_TRACE(input->option);
        const ToolRun result = run(arguments({{input->option, huge.string()}}));
        expectRefusal(result, huge.string() + ": picture is 1000000x1000000 pixels; ");
        EXPECT_NE(result.stderrText.find(GetParam().pictureLimit), std::string::npos)
            << result.stderrText;
    }
}

TEST_P(ToolRuns, OversizedFileIsRefusedBeforeReading) {
    constexpr uintmax_t kSize = 2 << 20;
    for (const Argument* input : inputs(false)) {
        SCOPED_TRACE(input->option);
        const auto big = in_ / ("big" + fs::path(input->value).extension().string());
        tools_test::writeBytes(big, {});
        fs::resize_file(big, kSize);  // sparse: nothing is stored
        expectRefusal(run(arguments({{input->option, big.string()}})),
                      big.string() + ": the file is " + std::to_string(kSize) + " bytes; ");
    }
}

TEST_P(ToolRuns, FolderGivenAsInputIsNamed) {
    // A folder whose name looks like the file the option wants.
    for (const bool png : {true, false}) {
        for (const Argument* input : inputs(png)) {
            SCOPED_TRACE(input->option);
            const auto folder = in_ / ("folder" + fs::path(input->value).extension().string());
            fs::create_directories(folder);
            const ToolRun result = run(arguments({{input->option, folder.string()}}));
            expectRefusal(result, folder.string() + ": ");
            EXPECT_EQ(result.stderrText, folder.string() + ": is a folder, not a file\n");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolRuns, testing::ValuesIn(kTools), tools_test::CaseName());

// Bytes from a file or the command line are shown as \xNN in a refusal, never raw.
struct ControlCase {
    std::string name;
    std::string tool;      // a kTools name
    std::string option;    // whose value is replaced
    std::string value;     // a file in the inputs for file options
    std::string contents;  // written to that file, if not empty
    std::string shownAs;   // how the message quotes it
};

void PrintTo(const ControlCase& c, std::ostream* os) {
    *os << c.name;
}

class ControlBytes : public testing::TestWithParam<ControlCase> {};

TEST_P(ControlBytes, AreShownVisibly) {
    const ControlCase& c = GetParam();
    const ToolCase& tool =
        *std::ranges::find_if(kTools, [&](const ToolCase& t) { return t.name == c.tool; });
    const TempDir in;
    const TempDir out;
    writeInputs(in, 0);
    const bool isFile = std::ranges::any_of(tool.arguments, [&](const Argument& a) {
        return a.option == c.option && a.kind == Kind::Input;
    });
    const std::string value = isFile ? (in / c.value).string() : c.value;
    if (!c.contents.empty()) tools_test::writeBytes(value, tools_test::bytesOf(c.contents));
    const ToolRun result =
        tools_test::runTool(tool.binary, in, commandLine(tool, in, out, {{c.option, value}}));
    EXPECT_NE(result.exitStatus, 0);
    EXPECT_NE(result.stderrText.find(c.shownAs), std::string::npos) << result.stderrText;
    ASSERT_TRUE(result.stderrText.ends_with('\n'));
    const std::string shown = result.stderrText.substr(0, result.stderrText.size() - 1);
    EXPECT_TRUE(std::ranges::none_of(shown, [](char b) { return b < 0x20 || b == 0x7f; }))
        << "raw control byte in: " << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ControlBytes,
    testing::Values(
        ControlCase{"ScrollCode", "scroller", "--text", "code.txt", "A{REST\x1cRT}{RESTART}\n",
                    "{REST\\x1cRT}"},
        ControlCase{"SettingName", "scroller", "--settings", "keys.txt", "speed\x1b[2J = 3\n",
                    "speed\\x1b[2J"},
        ControlCase{"StreamOffset", "selfview", "--stream-offset", "1\x1b[2J", "", "1\\x1b[2J"},
        ControlCase{"Namespace", "embed", "--namespace", "art\x1c", "", "art\\x1c"},
        ControlCase{"ScreenPath", "picshow", "--text", "screen\x1b[31m.txt", "",
                    "screen\\x1b[31m.txt"},
        ControlCase{"MissingFile", "starshow", "--prompt", "gone\x07.ans", "", "gone\\x07.ans"}),
    tools_test::CaseName());

}  // namespace
