#pragma once
// Keyboard input at virtual times, as the host command line gives it:
//   2.5:Esc      press and release Esc at 2.5 s
//   1:LShift+    press only;  3:LShift-  release only
//   0:0x1C       one raw scan-code byte
//   4:CtrlBreak  Ctrl held around Break;  5:Pause

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace pc {

class Keyboard;

struct KeyStep {
    enum class Kind { Down, Up, RawByte };
    Kind kind = Kind::Down;
    ScanKey key{};
    uint8_t byte = 0;
    friend bool operator==(const KeyStep&, const KeyStep&) = default;
};

struct KeyEvent {
    Nanos time = 0;  // since the program started
    std::vector<KeyStep> steps;
};

struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses a virtual time in seconds ("2", "2.5", "0.001"), exactly, to nanoseconds.
// Throws ScriptError naming the text when it is not one.
Nanos parseSeconds(std::string_view text);

// Parses a whole script; throws ScriptError naming the event that is wrong.
std::vector<KeyEvent> parseKeyScript(std::string_view script);

// The key a name stands for (case-insensitive), if any.
bool lookUpKey(std::string_view name, ScanKey& key);

void applyKeyEvent(Keyboard& keyboard, const KeyEvent& event);

}  // namespace pc
