#include "starshow/text_console.h"

#include "core/machine.h"
#include "dos/dos.h"
#include "starshow/keyboard_buffer.h"
#include "starshow/pc_services.h"

namespace starshow {

namespace {

constexpr uint8_t kDosServices = 0x21;
constexpr uint8_t kBreakVector = 0x1B;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBackgroundBits = 0x70;
constexpr uint8_t kColumns = 80;
constexpr uint8_t kRows = 25;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr std::string_view kBreakEcho = "^C\r\n";

}  // namespace

TextConsole::TextConsole(pc::Machine& machine) : machine_(machine) {}

void TextConsole::recordNormalAttribute() {
    const VideoState state = videoState(machine_);
    normalAttribute_ = static_cast<uint8_t>(attributeAtCursor(machine_, state.page) & ~kBlinkBit);
    attribute_ = normalAttribute_;
}

void TextConsole::armBreakKey() {
    const pc::FarPtr handler =
        machine_.dos().installCode([this](pc::Regs&) { breakPending_ = true; });
    pc::Regs r;
    r.ax = 0x3500 | kBreakVector;
    machine_.interrupt(kDosServices, r);
    savedBreakVector_ = pc::FarPtr{r.es, r.bx};
    r = pc::Regs{};
    r.ax = 0x2500 | kBreakVector;
    r.ds = handler.segment;
    r.dx = handler.offset;
    machine_.interrupt(kDosServices, r);
    breakArmed_ = true;
}

void TextConsole::setTextMode() {
    setVideoMode(machine_, kTextMode);
    attribute_ = normalAttribute_;
}

void TextConsole::setForeground(uint8_t colour) {
    attribute_ = static_cast<uint8_t>((attribute_ & kBackgroundBits) | colour);
}

void TextConsole::placeCursor(int column, int row) {
    setCursorPosition(machine_, static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}

void TextConsole::write(std::string_view text) {
    writeWithoutBreakCheck(text);
    checkBreak();
}

void TextConsole::writeWithoutBreakCheck(std::string_view text) {
    CursorPosition cursor = cursorPosition(machine_);
    for (const char c : text) {
        if (c == kCarriageReturn) {
            cursor.column = 0;
        } else if (c == kLineFeed) {
            ++cursor.row;
        } else {
            writeCellAtCursor(machine_, static_cast<uint8_t>(c), attribute_);
            if (++cursor.column == kColumns) {
                cursor.column = 0;
                ++cursor.row;
            }
        }
        if (cursor.row == kRows) {
            scrollScreenUp(machine_, attribute_);
            cursor.row = kRows - 1;
        }
        setCursorPosition(machine_, cursor.row, cursor.column);
    }
}

bool TextConsole::keyPressed() {
    return keystrokeAvailable(machine_);
}

uint16_t TextConsole::readKey() {
    const uint16_t key = readKeystroke(machine_);
    checkBreak();
    return key;
}

void TextConsole::checkBreak() {
    if (!breakPending_) return;
    breakPending_ = false;
    flushKeyboard(machine_);
    writeWithoutBreakCheck(kBreakEcho);
    exitProgram(kBreakExitCode);
}

void TextConsole::exitProgram(uint8_t code) {
    pc::Regs r;
    if (breakArmed_) {
        // The handler lives in the program's memory, which DOS takes back at exit.
        r.ax = 0x2500 | kBreakVector;
        r.ds = savedBreakVector_.segment;
        r.dx = savedBreakVector_.offset;
        machine_.interrupt(kDosServices, r);
        breakArmed_ = false;
    }
    r = pc::Regs{};
    r.ax = static_cast<uint16_t>(0x4C00 | code);
    machine_.interrupt(kDosServices, r);
    throw pc::ProgramExit{code};  // DOS never returns from terminate
}

}  // namespace starshow
