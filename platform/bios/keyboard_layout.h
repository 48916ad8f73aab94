#pragma once
// The keystrokes (scan code in the high byte, character in the low byte) that the BIOS makes
// of each key of a US keyboard, plain and with Shift, Ctrl and Alt.

#include <cstdint>

namespace pc {

struct KeyTranslation {
    uint16_t normal = 0;
    uint16_t shift = 0;
    uint16_t ctrl = 0;
    uint16_t alt = 0;
    bool letter = false;  // Caps Lock swaps normal and shift
    bool keypad = false;  // Num Lock swaps normal and shift
};

// For make codes 00h-58h without the E0 prefix; zero where the key gives no keystroke.
const KeyTranslation& keyTranslation(uint8_t makeCode);
// For make codes after the E0 prefix (cursor block, keypad Enter and slash).
const KeyTranslation& extendedKeyTranslation(uint8_t makeCode);

}  // namespace pc
