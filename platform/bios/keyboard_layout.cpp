#include "bios/keyboard_layout.h"

#include <array>

namespace pc {

namespace {

constexpr uint16_t k(uint8_t scan, uint8_t ch) {
    return static_cast<uint16_t>((scan << 8) | ch);
}

constexpr KeyTranslation letter(uint8_t scan, char lower) {
    return {k(scan, static_cast<uint8_t>(lower)),
            k(scan, static_cast<uint8_t>(lower - 0x20)),
            k(scan, static_cast<uint8_t>(lower - 0x60)),
            k(scan, 0),
            true,
            false};
}

constexpr KeyTranslation keypad(uint8_t scan, char digit, uint16_t ctrl) {
    return {k(scan, 0), k(scan, static_cast<uint8_t>(digit)), ctrl, 0, false, true};
}

constexpr std::array<KeyTranslation, 0x59> makeTable() {
    std::array<KeyTranslation, 0x59> t{};
    t[0x01] = {0x011B, 0x011B, 0x011B, 0x01F0};
    // Digit row: Alt gives 78h..83h, Ctrl only on 2 (NUL) and 6 (RS).
    constexpr char kDigits[] = "1234567890";
    constexpr char kShifted[] = "!@#$%^&*()";
    for (int i = 0; i < 10; ++i) {
        const uint8_t scan = static_cast<uint8_t>(0x02 + i);
        t[scan] = {k(scan, static_cast<uint8_t>(kDigits[i])),
                   k(scan, static_cast<uint8_t>(kShifted[i])), 0,
                   k(static_cast<uint8_t>(0x78 + i), 0)};
    }
    t[0x03].ctrl = 0x0300;
    t[0x07].ctrl = 0x071E;
    t[0x0C] = {0x0C2D, 0x0C5F, 0x0C1F, 0x8200};
    t[0x0D] = {0x0D3D, 0x0D2B, 0, 0x8300};
    t[0x0E] = {0x0E08, 0x0E08, 0x0E7F, 0x0E00};
    t[0x0F] = {0x0F09, 0x0F00, 0x9400, 0xA500};
    constexpr char kRow1[] = "qwertyuiop";
    for (int i = 0; i < 10; ++i) t[0x10 + i] = letter(static_cast<uint8_t>(0x10 + i), kRow1[i]);
    t[0x1A] = {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00};
    t[0x1B] = {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00};
    t[0x1C] = {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00};
    constexpr char kRow2[] = "asdfghjkl";
    for (int i = 0; i < 9; ++i) t[0x1E + i] = letter(static_cast<uint8_t>(0x1E + i), kRow2[i]);
    t[0x27] = {0x273B, 0x273A, 0, 0x2700};
    t[0x28] = {0x2827, 0x2822, 0, 0x2800};
    t[0x29] = {0x2960, 0x297E, 0, 0x2900};
    t[0x2B] = {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00};
    constexpr char kRow3[] = "zxcvbnm";
    for (int i = 0; i < 7; ++i) t[0x2C + i] = letter(static_cast<uint8_t>(0x2C + i), kRow3[i]);
    t[0x33] = {0x332C, 0x333C, 0, 0x3300};
    t[0x34] = {0x342E, 0x343E, 0, 0x3400};
    t[0x35] = {0x352F, 0x353F, 0, 0x3500};
    t[0x37] = {0x372A, 0x372A, 0x9600, 0x3700};
    t[0x39] = {0x3920, 0x3920, 0x3920, 0x3920};
    for (int i = 0; i < 10; ++i) {  // F1-F10
        const uint8_t scan = static_cast<uint8_t>(0x3B + i);
        t[scan] = {k(scan, 0), k(static_cast<uint8_t>(0x54 + i), 0),
                   k(static_cast<uint8_t>(0x5E + i), 0), k(static_cast<uint8_t>(0x68 + i), 0)};
    }
    t[0x47] = keypad(0x47, '7', 0x7700);
    t[0x48] = keypad(0x48, '8', 0x8D00);
    t[0x49] = keypad(0x49, '9', 0x8400);
    t[0x4A] = {0x4A2D, 0x4A2D, 0x8E00, 0x4AF0};
    t[0x4B] = keypad(0x4B, '4', 0x7300);
    t[0x4C] = keypad(0x4C, '5', 0x8F00);
    t[0x4D] = keypad(0x4D, '6', 0x7400);
    t[0x4E] = {0x4E2B, 0x4E2B, 0x9000, 0x4EF0};
    t[0x4F] = keypad(0x4F, '1', 0x7500);
    t[0x50] = keypad(0x50, '2', 0x9100);
    t[0x51] = keypad(0x51, '3', 0x7600);
    t[0x52] = keypad(0x52, '0', 0x9200);
    t[0x53] = keypad(0x53, '.', 0x9300);
    t[0x57] = {0x8500, 0x8700, 0x8900, 0x8B00};
    t[0x58] = {0x8600, 0x8800, 0x8A00, 0x8C00};
    return t;
}

constexpr std::array<KeyTranslation, 0x59> kMake = makeTable();

// The grey cursor keys mark their keystrokes with E0h in the character byte.
constexpr KeyTranslation grey(uint8_t scan, uint16_t ctrl, uint16_t alt) {
    return {k(scan, 0xE0), k(scan, 0xE0), static_cast<uint16_t>(ctrl | 0xE0), alt};
}

constexpr std::array<KeyTranslation, 0x59> makeExtendedTable() {
    std::array<KeyTranslation, 0x59> t{};
    t[0x1C] = {0xE00D, 0xE00D, 0xE00A, 0xA600};  // keypad Enter
    t[0x35] = {0xE02F, 0xE02F, 0x9500, 0xA400};  // keypad slash
    t[0x47] = grey(0x47, 0x7700, 0x9700);
    t[0x48] = grey(0x48, 0x8D00, 0x9800);
    t[0x49] = grey(0x49, 0x8400, 0x9900);
    t[0x4B] = grey(0x4B, 0x7300, 0x9B00);
    t[0x4D] = grey(0x4D, 0x7400, 0x9D00);
    t[0x4F] = grey(0x4F, 0x7500, 0x9F00);
    t[0x50] = grey(0x50, 0x9100, 0xA000);
    t[0x51] = grey(0x51, 0x7600, 0xA100);
    t[0x52] = grey(0x52, 0x9200, 0xA200);
    t[0x53] = grey(0x53, 0x9300, 0xA300);
    return t;
}

constexpr std::array<KeyTranslation, 0x59> kExtended = makeExtendedTable();
constexpr KeyTranslation kNone{};

}  // namespace

const KeyTranslation& keyTranslation(uint8_t makeCode) {
    return makeCode < kMake.size() ? kMake[makeCode] : kNone;
}

const KeyTranslation& extendedKeyTranslation(uint8_t makeCode) {
    return makeCode < kExtended.size() ? kExtended[makeCode] : kNone;
}

}  // namespace pc
