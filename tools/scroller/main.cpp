// scroller-blocks: makes scroller's built-in blocks from editable sources.
//
//   scroller-blocks --font PNG --picture PNG --text TXT --settings TXT --out-dir DIR
//
// writes DIR/font.bin, DIR/config.bin and DIR/picture.bin, or nothing at all if any source
// breaks a limit of the program.

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "content/atomic_file.h"
#include "content/indexed_image.h"
#include "content/text_screen.h"
#include "scroller/intro_blocks.h"

namespace {

constexpr std::string_view kUsage =
    "usage: scroller-blocks --font PNG --picture PNG --text TXT --settings TXT --out-dir DIR";

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Options {
    std::string font;
    std::string picture;
    std::string text;
    std::string settings;
    std::string outDir;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string* target = argument == "--font"       ? &options.font
                              : argument == "--picture"  ? &options.picture
                              : argument == "--text"     ? &options.text
                              : argument == "--settings" ? &options.settings
                              : argument == "--out-dir"  ? &options.outDir
                                                         : nullptr;
        if (target == nullptr || i + 1 == argc) throw UsageError(std::string(kUsage));
        *target = argv[++i];
    }
    if (options.font.empty() || options.picture.empty() || options.text.empty() ||
        options.settings.empty() || options.outDir.empty()) {
        throw UsageError(std::string(kUsage));
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parseOptions(argc, argv);
        const auto settings = scroller_tool::readSettings(options.settings);
        const auto text = scroller_tool::readScrollText(options.text);
        const content::TextScreen exitScreen =
            settings.exitScreen ? content::readTextScreenFile(*settings.exitScreen)
                                : scroller_tool::defaultExitScreen();
        const auto font =
            scroller_tool::buildFontSheet(content::readIndexedPng(options.font), options.font);
        const auto picture = scroller_tool::buildPictureBlock(
            content::readIndexedPng(options.picture), options.picture);
        const auto config = scroller_tool::buildIntroConfig(settings, text, exitScreen);
        const std::filesystem::path outDir = options.outDir;
        std::filesystem::create_directories(outDir);
        content::writeFileAtomically(outDir / "font.bin", font);
        content::writeFileAtomically(outDir / "config.bin", config);
        content::writeFileAtomically(outDir / "picture.bin", picture);
        return 0;
    } catch (const UsageError& error) {
        std::cerr << "scroller-blocks: " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
