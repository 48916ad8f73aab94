#include "host/launcher/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "devices/keyboard.h"

namespace pc {

namespace {

struct NamedKey {
    std::string_view name;
    ScanKey key;
};

constexpr ScanKey plain(uint8_t code) {
    return ScanKey{code, false, false};
}
constexpr ScanKey grey(uint8_t code) {
    return ScanKey{code, true, false};
}

constexpr NamedKey kNamedKeys[] = {
    {"Esc", plain(0x01)},
    {"Escape", plain(0x01)},
    {"Minus", plain(0x0C)},
    {"Equals", plain(0x0D)},
    {"Backspace", plain(0x0E)},
    {"Tab", plain(0x0F)},
    {"LBracket", plain(0x1A)},
    {"RBracket", plain(0x1B)},
    {"Enter", plain(0x1C)},
    {"LCtrl", plain(0x1D)},
    {"Ctrl", plain(0x1D)},
    {"Semicolon", plain(0x27)},
    {"Quote", plain(0x28)},
    {"Backquote", plain(0x29)},
    {"LShift", plain(0x2A)},
    {"Shift", plain(0x2A)},
    {"Backslash", plain(0x2B)},
    {"Comma", plain(0x33)},
    {"Period", plain(0x34)},
    {"Slash", plain(0x35)},
    {"RShift", plain(0x36)},
    {"KpStar", plain(0x37)},
    {"LAlt", plain(0x38)},
    {"Alt", plain(0x38)},
    {"Space", plain(0x39)},
    {"CapsLock", plain(0x3A)},
    {"NumLock", plain(0x45)},
    {"ScrollLock", plain(0x46)},
    {"Kp7", plain(0x47)},
    {"Kp8", plain(0x48)},
    {"Kp9", plain(0x49)},
    {"KpMinus", plain(0x4A)},
    {"Kp4", plain(0x4B)},
    {"Kp5", plain(0x4C)},
    {"Kp6", plain(0x4D)},
    {"KpPlus", plain(0x4E)},
    {"Kp1", plain(0x4F)},
    {"Kp2", plain(0x50)},
    {"Kp3", plain(0x51)},
    {"Kp0", plain(0x52)},
    {"KpDot", plain(0x53)},
    {"F11", plain(0x57)},
    {"F12", plain(0x58)},
    {"KpEnter", grey(0x1C)},
    {"RCtrl", grey(0x1D)},
    {"KpSlash", grey(0x35)},
    {"RAlt", grey(0x38)},
    {"Home", grey(0x47)},
    {"Up", grey(0x48)},
    {"PgUp", grey(0x49)},
    {"Left", grey(0x4B)},
    {"Right", grey(0x4D)},
    {"End", grey(0x4F)},
    {"Down", grey(0x50)},
    {"PgDn", grey(0x51)},
    {"Insert", grey(0x52)},
    {"Delete", grey(0x53)},
    {"LWin", grey(0x5B)},
    {"RWin", grey(0x5C)},
    {"Menu", grey(0x5D)},
    {"Pause", ScanKey{0x45, false, true}},
};

// Letters and digits by their position on the keyboard.
constexpr std::string_view kLetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr uint8_t kLetterRowStart[] = {0x10, 0x1E, 0x2C};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

constexpr ScanKey kCtrlKey = plain(0x1D);
constexpr ScanKey kBreakKey = grey(0x46);  // Break is Scroll Lock's position with E0 and Ctrl

}  // namespace

bool lookUpKey(std::string_view name, ScanKey& key) {
    for (const NamedKey& named : kNamedKeys) {
        if (equalsIgnoringCase(named.name, name)) {
            key = named.key;
            return true;
        }
    }
    if (name.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (c >= '1' && c <= '9') {
            key = plain(static_cast<uint8_t>(0x02 + (c - '1')));
            return true;
        }
        if (c == '0') {
            key = plain(0x0B);
            return true;
        }
        for (int row = 0; row < 3; ++row) {
            const size_t at = kLetterRows[row].find(c);
            if (at != std::string_view::npos) {
                key = plain(static_cast<uint8_t>(kLetterRowStart[row] + at));
                return true;
            }
        }
    }
    if ((name.size() == 2 || name.size() == 3) && (name[0] == 'F' || name[0] == 'f')) {
        const std::string digits(name.substr(1));
        if (std::all_of(digits.begin(), digits.end(),
                        [](char d) { return std::isdigit(static_cast<unsigned char>(d)); })) {
            const int n = std::stoi(digits);
            if (n >= 1 && n <= 10) {
                key = plain(static_cast<uint8_t>(0x3B + n - 1));
                return true;
            }
        }
    }
    return false;
}

Nanos parseSeconds(std::string_view text) {
    const std::string shown(text);
    text = trim(text);
    const size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    const auto digitsOnly = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if ((whole.empty() && fraction.empty()) || !digitsOnly(whole) || !digitsOnly(fraction)) {
        throw ScriptError("'" + shown + "' is not a time in seconds (like 2 or 2.5)");
    }
    if (fraction.size() > 9) throw ScriptError("'" + shown + "' is more precise than a nanosecond");
    constexpr int64_t kMaxSeconds = 10'000'000;  // about 115 days of virtual time
    if (whole.size() > 8 || (!whole.empty() && std::stoll(std::string(whole)) > kMaxSeconds)) {
        throw ScriptError("'" + shown + "' is longer than the longest run (10000000 seconds)");
    }
    int64_t ns = whole.empty() ? 0 : std::stoll(std::string(whole)) * kNsPerSecond;
    int64_t scale = kNsPerSecond / 10;
    for (char c : fraction) {
        ns += (c - '0') * scale;
        scale /= 10;
    }
    return ns;
}

std::vector<KeyEvent> parseKeyScript(std::string_view script) {
    std::vector<KeyEvent> events;
    size_t start = 0;
    while (start <= script.size()) {
        const size_t comma = script.find(',', start);
        const std::string_view item = trim(script.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        start = comma == std::string_view::npos ? script.size() + 1 : comma + 1;
        const std::string shown(item);
        if (item.empty()) throw ScriptError("empty key event in '" + std::string(script) + "'");
        const size_t colon = item.find(':');
        if (colon == std::string_view::npos) {
            throw ScriptError("key event '" + shown + "' needs TIME:KEY");
        }
        KeyEvent event;
        try {
            event.time = parseSeconds(item.substr(0, colon));
        } catch (const ScriptError& e) {
            throw ScriptError("key event '" + shown + "': " + e.what());
        }
        std::string_view name = trim(item.substr(colon + 1));
        if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
            if (name.back() == '+' || name.back() == '-') {
                throw ScriptError("key event '" + shown + "': a raw scan code is sent as it is; '" +
                                  std::string(1, name.back()) +
                                  "' (press only, release only) goes after a key name");
            }
            const std::string hex(name.substr(2));
            if (hex.size() > 2 || !std::all_of(hex.begin(), hex.end(), [](char c) {
                    return std::isxdigit(static_cast<unsigned char>(c));
                })) {
                throw ScriptError("key event '" + shown + "': raw scan code must be 0x00 to 0xFF");
            }
            event.steps.push_back(
                {KeyStep::Kind::RawByte, {}, static_cast<uint8_t>(std::stoi(hex, nullptr, 16))});
            events.push_back(std::move(event));
            continue;
        }
        if (equalsIgnoringCase(name, "CtrlBreak")) {
            event.steps = {{KeyStep::Kind::Down, kCtrlKey, 0},
                           {KeyStep::Kind::Down, kBreakKey, 0},
                           {KeyStep::Kind::Up, kBreakKey, 0},
                           {KeyStep::Kind::Up, kCtrlKey, 0}};
            events.push_back(std::move(event));
            continue;
        }
        const bool held = !name.empty() && (name.back() == '+' || name.back() == '-');
        const std::string_view bare = held ? trim(name.substr(0, name.size() - 1)) : name;
        if (bare.empty()) {
            throw ScriptError(
                "key event '" + shown + "': the key name is missing" +
                (held ? std::string(" before '") + name.back() + "'" : std::string()));
        }
        ScanKey key;
        if (!held && lookUpKey(name, key)) {
            event.steps.push_back({KeyStep::Kind::Down, key, 0});
            if (!key.pause) event.steps.push_back({KeyStep::Kind::Up, key, 0});
        } else if (held && lookUpKey(bare, key)) {
            if (key.pause) {
                throw ScriptError("key event '" + shown +
                                  "': Pause cannot be held down or let go: it sends no release "
                                  "(write " +
                                  std::string(trim(item.substr(0, colon))) + ":Pause)");
            }
            event.steps.push_back(
                {name.back() == '+' ? KeyStep::Kind::Down : KeyStep::Kind::Up, key, 0});
        } else {
            throw ScriptError("key event '" + shown + "': unknown key '" + std::string(bare) + "'");
        }
        events.push_back(std::move(event));
    }
    return events;
}

void applyKeyEvent(Keyboard& keyboard, const KeyEvent& event) {
    for (const KeyStep& step : event.steps) {
        switch (step.kind) {
            case KeyStep::Kind::Down:
                keyboard.keyDown(step.key);
                break;
            case KeyStep::Kind::Up:
                keyboard.keyUp(step.key);
                break;
            case KeyStep::Kind::RawByte:
                keyboard.sendBytes(std::span<const uint8_t>(&step.byte, 1));
                break;
        }
    }
}

}  // namespace pc
