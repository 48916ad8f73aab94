#include "selfview/texts.h"

#include <array>
#include <string_view>

namespace selfview {

namespace {

constexpr std::string_view kNewLine = "\r\n";
constexpr std::string_view kIndent = "       ";

constexpr std::array<std::string_view, 13> kHelpLines = {
    "Command line display overrides:",
    "/CGA - CGA card",
    "/EGA - EGA card",
    "/VGA - VGA and super VGA cards",
    "/HER - Hercules monochrome card",
    "/PAR - Paradise super VGA 640 by 480 - 512K or better",
    "/ATI - ATI super VGA 640 by 480 - 512K or better",
    "/TRI - Trident 8900 super VGA 640 by 480 - 512K or better",
    "/TNG - Tseng Labs 4000 super VGA 640 by 480 - 512K or better",
    "/VER - Displays version information",
    "/DIS - Disables return to text mode",
    "/Wnn - Wait nn seconds (01-99) and then exit",
    "/KEY - Allows /Wnn switch to be interrupted by a keypress",
};

std::string makeHelp() {
    std::string text;
    for (size_t i = 0; i < kHelpLines.size(); ++i) {
        // Every line is indented by seven spaces, the last by a tab.
        text += i + 1 < kHelpLines.size() ? kIndent : "\t";
        text += kHelpLines[i];
        text += kNewLine;
    }
    return text;
}

}  // namespace

const std::string& helpText() {
    static const std::string text = makeHelp();
    return text;
}

const std::string& versionNotice() {
    static const std::string text =
        "SELFVIEW 1.0 - a picture that shows itself, from the artpack display collection\r\n"
        "Rebuilt for today's machines; it carries its picture and needs nothing else.\r\n"
        "Type SELFVIEW ? to see the options.\r\n";
    return text;
}

const std::string& noAdapterMessage() {
    static const std::string text = "No graphics card available\r\n";
    return text;
}

const std::string& inappropriateCardMessage() {
    static const std::string text = "Inappropriate video card.\r\n";
    return text;
}

}  // namespace selfview
