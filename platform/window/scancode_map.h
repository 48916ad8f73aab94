#pragma once
// Host keys to PC scan code set 1. Host keys are named by SDL scancode numbers, which are the
// USB HID keyboard usage IDs and therefore stable; window_frontend.cpp checks every number
// below against SDL's own header, so this table needs no SDL to be compiled or tested.

#include <cstdint>
#include <optional>

#include "core/types.h"

namespace pc::window {

enum SdlScancode : uint16_t {
    kSdlA = 4,
    kSdlB,
    kSdlC,
    kSdlD,
    kSdlE,
    kSdlF,
    kSdlG,
    kSdlH,
    kSdlI,
    kSdlJ,
    kSdlK,
    kSdlL,
    kSdlM,
    kSdlN,
    kSdlO,
    kSdlP,
    kSdlQ,
    kSdlR,
    kSdlS,
    kSdlT,
    kSdlU,
    kSdlV,
    kSdlW,
    kSdlX,
    kSdlY,
    kSdlZ,
    kSdl1 = 30,
    kSdl2,
    kSdl3,
    kSdl4,
    kSdl5,
    kSdl6,
    kSdl7,
    kSdl8,
    kSdl9,
    kSdl0,
    kSdlReturn = 40,
    kSdlEscape,
    kSdlBackspace,
    kSdlTab,
    kSdlSpace,
    kSdlMinus,
    kSdlEquals,
    kSdlLeftBracket,
    kSdlRightBracket,
    kSdlBackslash,
    kSdlNonUsHash,
    kSdlSemicolon,
    kSdlApostrophe,
    kSdlGrave,
    kSdlComma,
    kSdlPeriod,
    kSdlSlash,
    kSdlCapsLock,
    kSdlF1 = 58,
    kSdlF2,
    kSdlF3,
    kSdlF4,
    kSdlF5,
    kSdlF6,
    kSdlF7,
    kSdlF8,
    kSdlF9,
    kSdlF10,
    kSdlF11,
    kSdlF12,
    kSdlPrintScreen = 70,
    kSdlScrollLock,
    kSdlPause,
    kSdlInsert,
    kSdlHome,
    kSdlPageUp,
    kSdlDelete,
    kSdlEnd,
    kSdlPageDown,
    kSdlRight,
    kSdlLeft,
    kSdlDown,
    kSdlUp,
    kSdlNumLock = 83,
    kSdlKpDivide,
    kSdlKpMultiply,
    kSdlKpMinus,
    kSdlKpPlus,
    kSdlKpEnter,
    kSdlKp1,
    kSdlKp2,
    kSdlKp3,
    kSdlKp4,
    kSdlKp5,
    kSdlKp6,
    kSdlKp7,
    kSdlKp8,
    kSdlKp9,
    kSdlKp0,
    kSdlKpPeriod,
    kSdlNonUsBackslash,
    kSdlApplication,
    kSdlKpComma = 133,
    kSdlInternational1 = 135,
    kSdlInternational2,
    kSdlInternational3,
    kSdlInternational4,
    kSdlInternational5,
    kSdlSysReq = 154,
    kSdlLCtrl = 224,
    kSdlLShift,
    kSdlLAlt,
    kSdlLGui,
    kSdlRCtrl,
    kSdlRShift,
    kSdlRAlt,
    kSdlRGui,
};

// Above every SDL scancode a keyboard sends; sizes per-key state arrays.
constexpr int kSdlScancodeLimit = 512;

struct KeyMapping {
    uint16_t sdl;
    ScanKey key;
};

constexpr ScanKey make(uint8_t code) {
    return ScanKey{code, false, false};
}
constexpr ScanKey e0(uint8_t code) {
    return ScanKey{code, true, false};
}

// Pause (E1 1D 45 E1 9D C5) has no code of its own; 45h is what follows the E1 prefix.
constexpr ScanKey kPauseKey{0x45, false, true};
constexpr ScanKey kCtrlBreakKey = e0(0x46);
constexpr ScanKey kSysReqKey = make(0x54);

inline constexpr KeyMapping kKeyTable[] = {
    // Main block, in the PC's row order.
    {kSdlEscape, make(0x01)},
    {kSdl1, make(0x02)},
    {kSdl2, make(0x03)},
    {kSdl3, make(0x04)},
    {kSdl4, make(0x05)},
    {kSdl5, make(0x06)},
    {kSdl6, make(0x07)},
    {kSdl7, make(0x08)},
    {kSdl8, make(0x09)},
    {kSdl9, make(0x0A)},
    {kSdl0, make(0x0B)},
    {kSdlMinus, make(0x0C)},
    {kSdlEquals, make(0x0D)},
    {kSdlBackspace, make(0x0E)},
    {kSdlTab, make(0x0F)},
    {kSdlQ, make(0x10)},
    {kSdlW, make(0x11)},
    {kSdlE, make(0x12)},
    {kSdlR, make(0x13)},
    {kSdlT, make(0x14)},
    {kSdlY, make(0x15)},
    {kSdlU, make(0x16)},
    {kSdlI, make(0x17)},
    {kSdlO, make(0x18)},
    {kSdlP, make(0x19)},
    {kSdlLeftBracket, make(0x1A)},
    {kSdlRightBracket, make(0x1B)},
    {kSdlReturn, make(0x1C)},
    {kSdlLCtrl, make(0x1D)},
    {kSdlA, make(0x1E)},
    {kSdlS, make(0x1F)},
    {kSdlD, make(0x20)},
    {kSdlF, make(0x21)},
    {kSdlG, make(0x22)},
    {kSdlH, make(0x23)},
    {kSdlJ, make(0x24)},
    {kSdlK, make(0x25)},
    {kSdlL, make(0x26)},
    {kSdlSemicolon, make(0x27)},
    {kSdlApostrophe, make(0x28)},
    {kSdlGrave, make(0x29)},
    {kSdlLShift, make(0x2A)},
    {kSdlBackslash, make(0x2B)},
    {kSdlNonUsHash, make(0x2B)},  // the ISO key left of Enter sits where US has backslash
    {kSdlZ, make(0x2C)},
    {kSdlX, make(0x2D)},
    {kSdlC, make(0x2E)},
    {kSdlV, make(0x2F)},
    {kSdlB, make(0x30)},
    {kSdlN, make(0x31)},
    {kSdlM, make(0x32)},
    {kSdlComma, make(0x33)},
    {kSdlPeriod, make(0x34)},
    {kSdlSlash, make(0x35)},
    {kSdlRShift, make(0x36)},
    {kSdlLAlt, make(0x38)},
    {kSdlSpace, make(0x39)},
    {kSdlCapsLock, make(0x3A)},
    {kSdlNonUsBackslash, make(0x56)},
    // Function keys.
    {kSdlF1, make(0x3B)},
    {kSdlF2, make(0x3C)},
    {kSdlF3, make(0x3D)},
    {kSdlF4, make(0x3E)},
    {kSdlF5, make(0x3F)},
    {kSdlF6, make(0x40)},
    {kSdlF7, make(0x41)},
    {kSdlF8, make(0x42)},
    {kSdlF9, make(0x43)},
    {kSdlF10, make(0x44)},
    {kSdlF11, make(0x57)},
    {kSdlF12, make(0x58)},
    // Keypad.
    {kSdlNumLock, make(0x45)},
    {kSdlScrollLock, make(0x46)},
    {kSdlKpMultiply, make(0x37)},
    {kSdlKp7, make(0x47)},
    {kSdlKp8, make(0x48)},
    {kSdlKp9, make(0x49)},
    {kSdlKpMinus, make(0x4A)},
    {kSdlKp4, make(0x4B)},
    {kSdlKp5, make(0x4C)},
    {kSdlKp6, make(0x4D)},
    {kSdlKpPlus, make(0x4E)},
    {kSdlKp1, make(0x4F)},
    {kSdlKp2, make(0x50)},
    {kSdlKp3, make(0x51)},
    {kSdlKp0, make(0x52)},
    {kSdlKpPeriod, make(0x53)},
    {kSdlKpComma, make(0x7E)},
    {kSdlKpEnter, e0(0x1C)},
    {kSdlKpDivide, e0(0x35)},
    // The extended keys: E0 prefix.
    {kSdlRCtrl, e0(0x1D)},
    {kSdlRAlt, e0(0x38)},
    {kSdlPrintScreen, e0(0x37)},
    {kSdlHome, e0(0x47)},
    {kSdlUp, e0(0x48)},
    {kSdlPageUp, e0(0x49)},
    {kSdlLeft, e0(0x4B)},
    {kSdlRight, e0(0x4D)},
    {kSdlEnd, e0(0x4F)},
    {kSdlDown, e0(0x50)},
    {kSdlPageDown, e0(0x51)},
    {kSdlInsert, e0(0x52)},
    {kSdlDelete, e0(0x53)},
    {kSdlLGui, e0(0x5B)},
    {kSdlRGui, e0(0x5C)},
    {kSdlApplication, e0(0x5D)},
    // Japanese and Brazilian keys.
    {kSdlInternational1, make(0x73)},
    {kSdlInternational2, make(0x70)},
    {kSdlInternational3, make(0x7D)},
    {kSdlInternational4, make(0x79)},
    {kSdlInternational5, make(0x7B)},
    {kSdlSysReq, kSysReqKey},
    {kSdlPause, kPauseKey},
};

// The plain mapping of one host key, or nothing for keys a PC keyboard does not have.
constexpr std::optional<ScanKey> mapScancode(int sdl) {
    for (const KeyMapping& m : kKeyTable) {
        if (m.sdl == sdl) return m.key;
    }
    return std::nullopt;
}

// What a host key sends given the modifiers held, as a PC keyboard does it: Pause with Ctrl is
// Break (E0 46) and Print Screen with Alt is SysRq (54h).
constexpr std::optional<ScanKey> translateKey(int sdl, bool ctrl, bool alt) {
    if (sdl == kSdlPause && ctrl) return kCtrlBreakKey;
    if (sdl == kSdlPrintScreen && alt) return kSysReqKey;
    return mapScancode(sdl);
}

// Keys the host keeps for itself; they never reach the virtual PC.
enum class Hotkey { None, ToggleFullscreen, Screenshot, ToggleRecording };

constexpr Hotkey hostHotkey(int sdl, bool ctrl, bool alt) {
    if (sdl == kSdlReturn && alt && !ctrl) return Hotkey::ToggleFullscreen;
    if (sdl == kSdlF5 && ctrl && !alt) return Hotkey::Screenshot;
    if (sdl == kSdlF7 && ctrl && !alt) return Hotkey::ToggleRecording;
    return Hotkey::None;
}

}  // namespace pc::window
