#pragma once
// The program's text output and keyboard input, in the manner of a console unit: a current
// text attribute, writes at the cursor that move it on, and the break key, whose handler only
// sets a mark that the key read and the text writes act on.

#include <cstdint>
#include <string_view>

#include "core/types.h"

namespace pc {
class Machine;
}

namespace starshow {

inline constexpr uint8_t kBreakExitCode = 255;

class TextConsole {
  public:
    explicit TextConsole(pc::Machine& machine);
    // The break handler refers to this object, which therefore stays where it is.
    TextConsole(const TextConsole&) = delete;
    TextConsole& operator=(const TextConsole&) = delete;

    // Start-up: takes the attribute of the cell under the cursor, without its blink bit, as the
    // normal text attribute; the current attribute starts equal to it.
    void recordNormalAttribute();
    // Start-up: hooks the break interrupt (1Bh) with a handler that only sets the break mark.
    void armBreakKey();
    bool breakPending() const { return breakPending_; }

    // Text mode 3, which clears the screen; the current attribute goes back to the normal one.
    void setTextMode();
    // Foreground colour 0-15; the background stays and the blink bit is cleared.
    void setForeground(uint8_t colour);
    uint8_t attribute() const { return attribute_; }
    uint8_t normalAttribute() const { return normalAttribute_; }

    // Columns and rows count from 1.
    void placeCursor(int column, int row);
    // Writes the text with the current attribute at the cursor, which moves on (carriage
    // return and line feed move it, the screen scrolls up below the last row); then acts on a
    // pending break.
    void write(std::string_view text);

    // int 16h peek: true when a keystroke is waiting.
    bool keyPressed();
    // Reads (and removes) one keystroke, then acts on a pending break.
    uint16_t readKey();

    // Puts the break vector back and terminates through DOS with the exit code.
    [[noreturn]] void exitProgram(uint8_t code);

  private:
    void writeWithoutBreakCheck(std::string_view text);
    // On a pending break: empties the keyboard buffer, writes "^C" and a line break, and ends
    // the program with exit code 255, leaving the display as it is.
    void checkBreak();

    pc::Machine& machine_;
    uint8_t normalAttribute_ = 0x07;
    uint8_t attribute_ = 0x07;
    bool breakPending_ = false;
    bool breakArmed_ = false;
    pc::FarPtr savedBreakVector_;
};

}  // namespace starshow
