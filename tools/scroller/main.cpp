// scroller-blocks: makes scroller's built-in blocks from editable sources.
//
//   scroller-blocks --font PNG --picture PNG --text TXT --settings TXT --out-dir DIR
//
// writes DIR/font.bin, DIR/config.bin and DIR/picture.bin together, or leaves DIR as it was if
// any source breaks a limit of the program or any file cannot be written.

#include <filesystem>
#include <string_view>

#include "content/atomic_file.h"
#include "content/indexed_image.h"
#include "content/text_screen.h"
#include "content/tool_main.h"
#include "scroller/intro_blocks.h"

constexpr std::string_view kUsage =
    "usage: scroller-blocks --font PNG --picture PNG --text TXT --settings TXT --out-dir DIR";

int main(int argc, char** argv) {
    return content::runTool("scroller-blocks", [&] {
        const auto [fontPng, picturePng, textFile, settingsFile, out] = content::parseNamedOptions(
            argc, argv, {"--font", "--picture", "--text", "--settings", "--out-dir"}, kUsage);
        const auto settings = scroller_tool::readSettings(settingsFile);
        const auto text = scroller_tool::readScrollText(textFile);
        const content::TextScreen exitScreen =
            settings.exitScreen ? content::readTextScreenFile(*settings.exitScreen)
                                : scroller_tool::defaultExitScreen();
        const auto font = scroller_tool::buildFontSheet(
            content::readIndexedPng(fontPng, scroller_tool::kSheetLimit), fontPng);
        const auto picture = scroller_tool::buildPictureBlock(
            content::readIndexedPng(picturePng, scroller_tool::kSheetLimit), picturePng);
        const auto config = scroller_tool::buildIntroConfig(settings, text, exitScreen);
        const std::filesystem::path outDir = out;
        std::filesystem::create_directories(outDir);
        content::writeFilesAtomically({{outDir / "font.bin", font},
                                       {outDir / "config.bin", config},
                                       {outDir / "picture.bin", picture}});
    });
}
