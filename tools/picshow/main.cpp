// picshow-blocks: makes picshow's built-in picture and text blocks from editable art.
//
//   picshow-blocks --picture PNG --text SCREEN --out-dir DIR
//
// writes DIR/picture.bin and DIR/text.bin together, or leaves DIR as it was if either input is
// refused or either file cannot be written.

#include <filesystem>
#include <string_view>

#include "content/atomic_file.h"
#include "content/indexed_image.h"
#include "content/text_screen.h"
#include "content/tool_main.h"
#include "picshow/block_builder.h"

constexpr std::string_view kUsage =
    "usage: picshow-blocks --picture PNG --text SCREEN(.ans|.bin) --out-dir DIR";

int main(int argc, char** argv) {
    return content::runTool("picshow-blocks", [&] {
        const auto [picture, text, out] =
            content::parseNamedOptions(argc, argv, {"--picture", "--text", "--out-dir"}, kUsage);
        const auto pictureBlock = picshow_tool::buildPictureBlock(
            content::readIndexedPng(picture, picshow_tool::kPictureLimit), picture);
        const auto textBlock =
            picshow_tool::buildTextBlock(content::readTextScreenFile(text), text);
        const std::filesystem::path outDir = out;
        std::filesystem::create_directories(outDir);
        content::writeFilesAtomically(
            {{outDir / "picture.bin", pictureBlock}, {outDir / "text.bin", textBlock}});
    });
}
