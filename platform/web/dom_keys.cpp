/*
 * Maps a browser's DOM KeyboardEvent.code string to the window's SDL scancode number. Letters,
 * digits, keypad digits and F1 to F12 are worked out arithmetically from the first key of their
 * run, because those SdlScancode values are consecutive. Every other code is found by a linear
 * search of kDomKeys. A code matching neither gives nothing.
 */
#include "web/dom_keys.h"

namespace pc::web {

namespace {

using namespace window;

struct DomKey {
    std::string_view code;
    SdlScancode key;
};

// Every code but the runs of letters, digits, function keys and keypad digits, which follow
// from their names below.
constexpr DomKey kDomKeys[] = {
    {"Enter", kSdlReturn},
    {"Escape", kSdlEscape},
    {"Backspace", kSdlBackspace},
    {"Tab", kSdlTab},
    {"Space", kSdlSpace},
    {"Minus", kSdlMinus},
    {"Equal", kSdlEquals},
    {"BracketLeft", kSdlLeftBracket},
    {"BracketRight", kSdlRightBracket},
    {"Backslash", kSdlBackslash},
    {"Semicolon", kSdlSemicolon},
    {"Quote", kSdlApostrophe},
    {"Backquote", kSdlGrave},
    {"Comma", kSdlComma},
    {"Period", kSdlPeriod},
    {"Slash", kSdlSlash},
    {"CapsLock", kSdlCapsLock},
    {"PrintScreen", kSdlPrintScreen},
    {"ScrollLock", kSdlScrollLock},
    {"Pause", kSdlPause},
    {"Insert", kSdlInsert},
    {"Home", kSdlHome},
    {"PageUp", kSdlPageUp},
    {"Delete", kSdlDelete},
    {"End", kSdlEnd},
    {"PageDown", kSdlPageDown},
    {"ArrowRight", kSdlRight},
    {"ArrowLeft", kSdlLeft},
    {"ArrowDown", kSdlDown},
    {"ArrowUp", kSdlUp},
    {"NumLock", kSdlNumLock},
    {"NumpadDivide", kSdlKpDivide},
    {"NumpadMultiply", kSdlKpMultiply},
    {"NumpadSubtract", kSdlKpMinus},
    {"NumpadAdd", kSdlKpPlus},
    {"NumpadEnter", kSdlKpEnter},
    {"NumpadDecimal", kSdlKpPeriod},
    {"NumpadComma", kSdlKpComma},
    {"IntlBackslash", kSdlNonUsBackslash},
    {"ContextMenu", kSdlApplication},
    {"IntlRo", kSdlInternational1},
    {"KanaMode", kSdlInternational2},
    {"IntlYen", kSdlInternational3},
    {"Convert", kSdlInternational4},
    {"NonConvert", kSdlInternational5},
    {"ControlLeft", kSdlLCtrl},
    {"ShiftLeft", kSdlLShift},
    {"AltLeft", kSdlLAlt},
    {"MetaLeft", kSdlLGui},
    {"OSLeft", kSdlLGui},  // older browsers' name for MetaLeft
    {"ControlRight", kSdlRCtrl},
    {"ShiftRight", kSdlRShift},
    {"AltRight", kSdlRAlt},
    {"MetaRight", kSdlRGui},
    {"OSRight", kSdlRGui},
};

// The number after `prefix` in `code` if it is one within [low, high], else nothing.
std::optional<int> numberAfter(std::string_view code, std::string_view prefix, int low, int high) {
    // An empty suffix is refused; otherwise a bare "Numpad" would parse as 0 and become keypad 0.
    if (!code.starts_with(prefix) || code.size() == prefix.size()) return std::nullopt;
    const std::string_view digits = code.substr(prefix.size());
    // At most two digits and no leading zero, so "F012" and "Digit05" fail while "F10" gives 10;
    // "NumpadEnter" fails at the 'E' below and is left to the table.
    if (digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) return std::nullopt;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < low || n > high) return std::nullopt;
    return n;
}

SdlScancode offsetFrom(SdlScancode first, int steps) {
    // No range check: callers keep `steps` inside the run, which relies on the enum values being
    // consecutive.
    return static_cast<SdlScancode>(first + steps);
}

}  // namespace

std::optional<SdlScancode> windowKeyForDomCode(std::string_view code) {
    // "KeyQ" gives kSdlA (4) + 16 = 20, which is kSdlQ.
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
        return offsetFrom(kSdlA, code[3] - 'A');
    }
    // The window's digits and keypad digits run 1..9 then 0, as on the keyboard.
    if (const std::optional<int> d = numberAfter(code, "Digit", 0, 9)) {
        // "Digit0" gives kSdl0 (39), after kSdl9; "Digit3" gives kSdl1 + 2 = 32, which is kSdl3.
        return *d == 0 ? kSdl0 : offsetFrom(kSdl1, *d - 1);
    }
    if (const std::optional<int> d = numberAfter(code, "Numpad", 0, 9)) {
        return *d == 0 ? kSdlKp0 : offsetFrom(kSdlKp1, *d - 1);
    }
    if (const std::optional<int> f = numberAfter(code, "F", 1, 12)) {
        return offsetFrom(kSdlF1, *f - 1);
    }
    // Searched only after the numbered runs have failed to match.
    for (const DomKey& k : kDomKeys) {
        if (k.code == code) return k.key;
    }
    return std::nullopt;
}

}  // namespace pc::web
