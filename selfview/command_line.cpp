#include "selfview/command_line.h"

#include <array>
#include <string_view>

namespace selfview {

namespace {

constexpr int kOptionLength = 4;
constexpr uint16_t kTailLengthOffset = 0x80;
constexpr uint16_t kTailOffset = 0x81;
constexpr uint16_t kTensMultiplier = 10;

uint8_t fold(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

bool matches(const std::array<uint8_t, kOptionLength>& option, std::string_view entry) {
    for (size_t i = 0; i < entry.size(); ++i) {
        if (fold(option[i]) != fold(static_cast<uint8_t>(entry[i]))) return false;
    }
    return true;
}

bool isDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// Chipset options choose the chipset only for pictures it is needed for.
DisplayKind chipsetFor(DisplayKind chipset, int16_t bitsPerPixel) {
    return bitsPerPixel > 4 ? chipset : DisplayKind::Vga;
}

}  // namespace

CommandLineScan scanCommandLine(int length, const std::function<uint8_t(int)>& charAt,
                                int16_t bitsPerPixel) {
    CommandLineScan scan;
    ViewOptions& o = scan.options;
    int position = 0;
    int16_t remaining = static_cast<int16_t>(length);
    while (remaining > 0) {
        const uint8_t c = charAt(position);
        if (c != '/' && c != '?') {
            ++position;
            --remaining;
            continue;
        }
        std::array<uint8_t, kOptionLength> option{};
        for (int i = 0; i < kOptionLength; ++i) option[i] = charAt(position + i);
        position += kOptionLength;
        remaining = static_cast<int16_t>(remaining - kOptionLength);

        if (matches(option, "/CGA")) {
            o.display = DisplayKind::Cga;
        } else if (matches(option, "/EGA")) {
            o.display = DisplayKind::Ega;
        } else if (matches(option, "/VGA")) {
            o.display = DisplayKind::Vga;
        } else if (matches(option, "/HER")) {
            o.display = DisplayKind::Hercules;
        } else if (matches(option, "/VER")) {
            scan.action = CommandLineAction::ShowVersion;
            return scan;
        } else if (matches(option, "/DIS")) {
            o.keepGraphics = true;
        } else if (matches(option, "/PAR")) {
            o.display = chipsetFor(DisplayKind::Paradise, bitsPerPixel);
        } else if (matches(option, "/ATI")) {
            o.display = chipsetFor(DisplayKind::Ati, bitsPerPixel);
        } else if (matches(option, "/TRI")) {
            o.display = chipsetFor(DisplayKind::Trident, bitsPerPixel);
        } else if (matches(option, "/TNG")) {
            o.display = chipsetFor(DisplayKind::Tseng, bitsPerPixel);
        } else if (option[0] == '?') {
            scan.action = CommandLineAction::ShowHelp;
            return scan;
        } else if (matches(option, "/W")) {
            if (isDigit(option[2])) {
                o.waitSeconds = static_cast<uint16_t>(option[2] - '0');
                if (isDigit(option[3])) {
                    o.waitSeconds =
                        static_cast<uint16_t>(kTensMultiplier * o.waitSeconds + (option[3] - '0'));
                }
            }
        } else if (matches(option, "/KEY")) {
            o.keyEndsWait = true;
        }
    }
    return scan;
}

CommandLineScan parseCommandLine(pc::Machine& m, int16_t bitsPerPixel) {
    pc::Regs r;
    r.ax = 0x6200;  // get the program prefix segment
    m.interrupt(0x21, r);
    const uint16_t psp = r.bx;
    const int length = m.memory().read8(pc::FarPtr{psp, kTailLengthOffset}) & 0x7F;
    const auto charAt = [&m, psp](int i) {
        return m.memory().read8(pc::FarPtr{psp, static_cast<uint16_t>(kTailOffset + i)});
    };
    return scanCommandLine(length, charAt, bitsPerPixel);
}

}  // namespace selfview
