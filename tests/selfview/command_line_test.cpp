#include "selfview/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace selfview {
namespace {

// Scans `tail` as DOS leaves it: the characters, a carriage return, then `after` (what an
// earlier, longer command line may have left there) and zeros.
CommandLineScan scan(const std::string& tail, int16_t bitsPerPixel = 8,
                     const std::string& after = "") {
    const std::string memory = tail + "\r" + after;
    return scanCommandLine(
        static_cast<int>(tail.size()),
        [&memory](int i) {
            return i < static_cast<int>(memory.size()) ? static_cast<uint8_t>(memory[i]) : 0;
        },
        bitsPerPixel);
}

TEST(CommandLine, OptionsAsTheScanReadsThem) {
    struct Case {
        const char* tail;
        int16_t bitsPerPixel;
        DisplayKind display;
        bool keepGraphics;
        uint16_t waitSeconds;
        bool keyEndsWait;
    };
    const Case cases[] = {
        {"", 8, DisplayKind::None, false, 0, false},
        {"     ", 8, DisplayKind::None, false, 0, false},
        {"/vga", 8, DisplayKind::Vga, false, 0, false},
        {"/Vga/dis", 8, DisplayKind::Vga, true, 0, false},
        {"/W9", 8, DisplayKind::None, false, 9, false},
        {"/W09", 8, DisplayKind::None, false, 9, false},
        {"/W99", 8, DisplayKind::None, false, 99, false},
        {"/W00", 8, DisplayKind::None, false, 0, false},
        {"/W0", 8, DisplayKind::None, false, 0, false},
        {"/W123", 8, DisplayKind::None, false, 12, false},  // the 3 is an ordinary character
        {"/W5 /W", 8, DisplayKind::None, false, 5, false},  // no digit: the wait stays
        {"/W7K", 8, DisplayKind::None, false, 7, false},    // a letter is no second digit
        {"/DIS/W05/KEY", 8, DisplayKind::None, true, 5, true},
        {"/W5/KEY", 8, DisplayKind::None, false, 5, false},  // the wait swallows the "/"
        {"/W5 /KEY", 8, DisplayKind::None, false, 5, true},
        {"/PAR", 8, DisplayKind::Paradise, false, 0, false},
        {"/PAR", 4, DisplayKind::Vga, false, 0, false},
        {"/PAR", 5, DisplayKind::Paradise, false, 0, false},
        {"/ati /tri /tng", 8, DisplayKind::Tseng, false, 0, false},
        {"/TRI", 1, DisplayKind::Vga, false, 0, false},
        {"/PAR /VGA", 8, DisplayKind::Vga, false, 0, false},  // the last display option wins
        {"/VGA /PAR", 8, DisplayKind::Paradise, false, 0, false},
        {"/CGA/EGA/HER", 8, DisplayKind::Hercules, false, 0, false},
        {"/XYZ/cga", 8, DisplayKind::Cga, false, 0, false},  // unknown options are skipped
        {"junk /nope words /ega", 8, DisplayKind::Ega, false, 0, false},
        {"/?  /VGA", 8, DisplayKind::Vga, false, 0, false},  // "/?" is nothing, not help
        {"/? /VGA", 8, DisplayKind::None, false, 0, false},  // ... and takes the "/" of /VGA
        {"/KEY", 8, DisplayKind::None, false, 0, true},
        {"/CG", 8, DisplayKind::None, false, 0, false},  // the carriage return matches nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        const CommandLineScan s = scan(c.tail, c.bitsPerPixel);
        EXPECT_EQ(s.action, CommandLineAction::Run);
        EXPECT_EQ(s.options.display, c.display);
        EXPECT_EQ(s.options.keepGraphics, c.keepGraphics);
        EXPECT_EQ(s.options.waitSeconds, c.waitSeconds);
        EXPECT_EQ(s.options.keyEndsWait, c.keyEndsWait);
    }
}

TEST(CommandLine, NothingPastTheTailIsRead) {
    EXPECT_EQ(scan("/W5", 8, "/VGA").options.display, DisplayKind::None);
    EXPECT_EQ(scan("/DIS", 8, " /CGA ?").action, CommandLineAction::Run);
    EXPECT_EQ(scan("x", 8, "/EGA").options.display, DisplayKind::None);
}

TEST(CommandLine, HelpAndVersionEndTheScanWhereTheyStand) {
    struct Case {
        const char* tail;
        CommandLineAction action;
        DisplayKind displaySoFar;
    };
    const Case cases[] = {
        {"?", CommandLineAction::ShowHelp, DisplayKind::None},
        {"/CGA?", CommandLineAction::ShowHelp, DisplayKind::Cga},
        {"/ver /VGA", CommandLineAction::ShowVersion, DisplayKind::None},
        {"/EGA /VER ?", CommandLineAction::ShowVersion, DisplayKind::Ega},
        {"?/VER", CommandLineAction::ShowHelp, DisplayKind::None},
        {"?CGA", CommandLineAction::ShowHelp, DisplayKind::None},  // "?" is not "/"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        const CommandLineScan s = scan(c.tail);
        EXPECT_EQ(s.action, c.action);
        EXPECT_EQ(s.options.display, c.displaySoFar);
    }
}

}  // namespace
}  // namespace selfview
