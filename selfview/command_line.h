#pragma once
// selfview's command line: options of four characters from a "/" (or a help request from a
// "?"), tested in a fixed order, case-insensitive, anything unknown ignored.

#include <cstdint>
#include <functional>

#include "core/machine.h"
#include "selfview/display_kind.h"

namespace selfview {

struct ViewOptions {
    DisplayKind display = DisplayKind::None;
    bool keepGraphics = false;  // "/DIS": leave the picture on screen at exit
    uint16_t waitSeconds = 0;   // "/Wnn": 0 waits for a key
    bool keyEndsWait = false;   // "/KEY": a key cuts the timed wait short
};

// What the scan asks for besides the options: "/VER" and a help request end the program
// where they stand.
enum class CommandLineAction { Run, ShowHelp, ShowVersion };

struct CommandLineScan {
    ViewOptions options;
    CommandLineAction action = CommandLineAction::Run;
};

// Scans a command tail of `length` characters. `charAt(i)` gives character i of the tail and,
// past its end, the carriage return and whatever follows it in memory.
CommandLineScan scanCommandLine(int length, const std::function<uint8_t(int)>& charAt,
                                int16_t bitsPerPixel);

// Reads the tail from the program's own prefix (found through DOS) and scans it.
CommandLineScan parseCommandLine(pc::Machine& m, int16_t bitsPerPixel);

}  // namespace selfview
