// picshow-blocks: makes picshow's built-in picture and text blocks from editable art.
//
//   picshow-blocks --picture PNG --text SCREEN --out-dir DIR
//
// writes DIR/picture.bin and DIR/text.bin, or nothing at all if either input is refused.

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "content/atomic_file.h"
#include "content/indexed_image.h"
#include "content/text_screen.h"
#include "picshow/block_builder.h"

namespace {

constexpr std::string_view kUsage =
    "usage: picshow-blocks --picture PNG --text SCREEN(.ans|.bin) --out-dir DIR";

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Options {
    std::string picture;
    std::string text;
    std::string outDir;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string* target = argument == "--picture"   ? &options.picture
                              : argument == "--text"    ? &options.text
                              : argument == "--out-dir" ? &options.outDir
                                                        : nullptr;
        if (target == nullptr || i + 1 == argc) throw UsageError(std::string(kUsage));
        *target = argv[++i];
    }
    if (options.picture.empty() || options.text.empty() || options.outDir.empty()) {
        throw UsageError(std::string(kUsage));
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parseOptions(argc, argv);
        const auto pictureBlock = picshow_tool::buildPictureBlock(
            content::readIndexedPng(options.picture), options.picture);
        const auto textBlock =
            picshow_tool::buildTextBlock(content::readTextScreenFile(options.text), options.text);
        const std::filesystem::path outDir = options.outDir;
        std::filesystem::create_directories(outDir);
        content::writeFileAtomically(outDir / "picture.bin", pictureBlock);
        content::writeFileAtomically(outDir / "text.bin", textBlock);
        return 0;
    } catch (const UsageError& error) {
        std::cerr << "picshow-blocks: " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
