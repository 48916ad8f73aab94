#pragma once
// The BIOS data area at segment 0040h: where the BIOS keeps its state, at the addresses real
// programs read directly.

#include <cstdint>

namespace pc::bda {

constexpr uint16_t kSegment = 0x0040;
constexpr uint32_t kBase = 0x400;
constexpr uint32_t at(uint16_t offset) {
    return kBase + offset;
}

constexpr uint16_t kEquipment = 0x10;       // word
constexpr uint16_t kMemoryKb = 0x13;        // word
constexpr uint16_t kKeyboardFlags1 = 0x17;  // shift states
constexpr uint16_t kKeyboardFlags2 = 0x18;  // keys held, pause
constexpr uint16_t kKeyboardHead = 0x1A;    // word: offset of the next keystroke to read
constexpr uint16_t kKeyboardTail = 0x1C;    // word: offset of the next free slot
constexpr uint16_t kKeyboardBuffer = 0x1E;  // 16 keystroke slots to 3Dh
constexpr uint16_t kKeyboardBufferEnd = 0x3E;
constexpr uint16_t kVideoMode = 0x49;
constexpr uint16_t kColumns = 0x4A;          // word
constexpr uint16_t kPageSize = 0x4C;         // word, bytes
constexpr uint16_t kPageStart = 0x4E;        // word, offset of the active page
constexpr uint16_t kCursorPositions = 0x50;  // 8 words: column, then row
constexpr uint16_t kCursorShape = 0x60;      // word: end line, then start line
constexpr uint16_t kActivePage = 0x62;
constexpr uint16_t kCrtcPort = 0x63;  // word
constexpr uint16_t kModeControl = 0x65;
constexpr uint16_t kColourPalette = 0x66;
constexpr uint16_t kTickCount = 0x6C;  // dword
constexpr uint16_t kMidnight = 0x70;
constexpr uint16_t kBreakFlag = 0x71;
constexpr uint16_t kKeyboardBufferStart = 0x80;  // word: offset of the buffer's first slot
constexpr uint16_t kKeyboardBufferLimit = 0x82;  // word: offset just past the last slot
constexpr uint16_t kRowsMinusOne = 0x84;
constexpr uint16_t kCharacterHeight = 0x85;  // word
constexpr uint16_t kVideoControl = 0x87;     // bit 0 set: cursor emulation off
constexpr uint16_t kVideoSwitches = 0x88;
constexpr uint16_t kVgaFlags = 0x89;
constexpr uint16_t kDisplayCombination = 0x8A;
constexpr uint16_t kKeyboardFlags3 = 0x96;  // E0/E1 prefix seen, enhanced keyboard
constexpr uint16_t kKeyboardFlags4 = 0x97;  // LEDs

// Keyboard flags 1.
constexpr uint8_t kRightShift = 0x01;
constexpr uint8_t kLeftShift = 0x02;
constexpr uint8_t kCtrl = 0x04;
constexpr uint8_t kAlt = 0x08;
constexpr uint8_t kScrollLock = 0x10;
constexpr uint8_t kNumLock = 0x20;
constexpr uint8_t kCapsLock = 0x40;
constexpr uint8_t kInsert = 0x80;
// Keyboard flags 2.
constexpr uint8_t kLeftCtrlDown = 0x01;
constexpr uint8_t kLeftAltDown = 0x02;
constexpr uint8_t kPaused = 0x08;
constexpr uint8_t kScrollLockDown = 0x10;
constexpr uint8_t kNumLockDown = 0x20;
constexpr uint8_t kCapsLockDown = 0x40;
constexpr uint8_t kInsertDown = 0x80;
// Keyboard flags 3.
constexpr uint8_t kE1Prefix = 0x01;
constexpr uint8_t kE0Prefix = 0x02;
constexpr uint8_t kRightCtrlDown = 0x04;
constexpr uint8_t kRightAltDown = 0x08;
constexpr uint8_t kEnhancedKeyboard = 0x10;
// Break flag.
constexpr uint8_t kBreakPressed = 0x80;

// The tick count wraps to 0 after a day of ticks.
constexpr uint32_t kTicksPerDay = 0x1800B0;

}  // namespace pc::bda
