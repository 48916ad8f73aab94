// starshow-blocks: makes starshow's four built-in blocks from editable art.
//
//   starshow-blocks --picture PNG --prompt SCREEN --closing SCREEN --out-dir DIR
//
// writes DIR/picture.bin, DIR/picturePalette.bin, DIR/promptScreen.bin and
// DIR/closingScreen.bin, or nothing at all if any input is refused.

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "content/atomic_file.h"
#include "content/indexed_image.h"
#include "content/text_screen.h"
#include "starshow/block_checks.h"

namespace {

constexpr std::string_view kUsage =
    "usage: starshow-blocks --picture PNG --prompt SCREEN(.ans|.bin) "
    "--closing SCREEN(.ans|.bin) --out-dir DIR";

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Options {
    std::string picture;
    std::string prompt;
    std::string closing;
    std::string outDir;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string* target = argument == "--picture"   ? &options.picture
                              : argument == "--prompt"  ? &options.prompt
                              : argument == "--closing" ? &options.closing
                              : argument == "--out-dir" ? &options.outDir
                                                        : nullptr;
        if (target == nullptr || i + 1 == argc) throw UsageError(std::string(kUsage));
        *target = argv[++i];
    }
    if (options.picture.empty() || options.prompt.empty() || options.closing.empty() ||
        options.outDir.empty()) {
        throw UsageError(std::string(kUsage));
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parseOptions(argc, argv);
        const auto picture = starshow_tool::buildPictureBlocks(
            content::readIndexedPng(options.picture), options.picture);
        const auto prompt = starshow_tool::buildPromptScreen(
            content::readTextScreenFile(options.prompt), options.prompt);
        const auto closing = starshow_tool::buildClosingScreen(
            content::readTextScreenFile(options.closing), options.closing);
        const std::filesystem::path outDir = options.outDir;
        std::filesystem::create_directories(outDir);
        content::writeFileAtomically(outDir / "picture.bin", picture.picture);
        content::writeFileAtomically(outDir / "picturePalette.bin", picture.palette);
        content::writeFileAtomically(outDir / "promptScreen.bin", prompt);
        content::writeFileAtomically(outDir / "closingScreen.bin", closing);
        return 0;
    } catch (const UsageError& error) {
        std::cerr << "starshow-blocks: " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
