// starshow-blocks: makes starshow's four built-in blocks from editable art.
//
//   starshow-blocks --picture PNG --prompt SCREEN --closing SCREEN --out-dir DIR
//
// writes DIR/picture.bin, DIR/picturePalette.bin, DIR/promptScreen.bin and
// DIR/closingScreen.bin together, or leaves DIR as it was if any input is refused or any file
// cannot be written.

#include <filesystem>
#include <string_view>

#include "content/atomic_file.h"
#include "content/indexed_image.h"
#include "content/text_screen.h"
#include "content/tool_main.h"
#include "starshow/block_checks.h"

constexpr std::string_view kUsage =
    "usage: starshow-blocks --picture PNG --prompt SCREEN(.ans|.bin) "
    "--closing SCREEN(.ans|.bin) --out-dir DIR";

int main(int argc, char** argv) {
    return content::runTool("starshow-blocks", [&] {
        const auto [picturePng, promptFile, closingFile, out] = content::parseNamedOptions(
            argc, argv, {"--picture", "--prompt", "--closing", "--out-dir"}, kUsage);
        const auto picture = starshow_tool::buildPictureBlocks(
            content::readIndexedPng(picturePng, starshow_tool::kPictureLimit), picturePng);
        const auto prompt =
            starshow_tool::buildPromptScreen(content::readTextScreenFile(promptFile), promptFile);
        const auto closing = starshow_tool::buildClosingScreen(
            content::readTextScreenFile(closingFile), closingFile);
        const std::filesystem::path outDir = out;
        std::filesystem::create_directories(outDir);
        content::writeFilesAtomically({{outDir / "picture.bin", picture.picture},
                                       {outDir / "picturePalette.bin", picture.palette},
                                       {outDir / "promptScreen.bin", prompt},
                                       {outDir / "closingScreen.bin", closing}});
    });
}
