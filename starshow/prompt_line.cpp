/*
 * Draws and animates the prompt on the bottom text row through the text console, using the BIOS
 * cursor and millisecond delays. showPromptAndWait chains the slide and the shimmer, checking the
 * BIOS keyboard buffer between shimmer cycles without taking the key.
 */
#include "starshow/prompt_line.h"

#include <algorithm>
#include <array>

#include "core/machine.h"
#include "starshow/keyboard_buffer.h"
#include "starshow/pc_services.h"
#include "starshow/text_console.h"

namespace starshow {

namespace {

constexpr int kScreenColumns = 80;
constexpr uint8_t kSlideColour = 1;
constexpr uint8_t kBlankColour = 0;
constexpr std::array<uint8_t, 7> kShimmerColours = {1, 9, 11, 15, 11, 9, 1};
constexpr uint8_t kCursorOnStart = 6;
constexpr uint8_t kCursorOnEnd = 7;
constexpr uint8_t kCursorOffStart = 14;
constexpr uint8_t kCursorOffEnd = 0;
constexpr uint8_t kIdleInterrupt = 0x28;

}  // namespace

void showPromptAndWait(pc::Machine& machine, TextConsole& console, uint16_t flush) {
    console.setForeground(kSlideColour);
    console.placeCursor(1, kPromptRow);
    slideInCentred(machine, console, kPromptText);
    do {
        // int 28h, the DOS idle call, is issued once per cycle before the shimmer.
        machine.interrupt(kIdleInterrupt);
        shimmerPrompt(machine, console);
    } while (!keyWaiting(machine));
    // Rewriting the text in colour 0 at its resting column blanks it while the waiting key stays
    // in the buffer.
    console.placeCursor(kPromptColumn, kPromptRow);
    console.setForeground(kBlankColour);
    console.write(kPromptText);
    // Any other flush value leaves the key for the next reader.
    if (flush == 1) flushKeyboard(machine);
}

void slideInCentred(pc::Machine& machine, TextConsole& console, std::string_view text) {
    // The BIOS row counts from 0 and the console's from 1: the cursor on BIOS row 24 gives row 25,
    // the prompt row.
    const int row = cursorPosition(machine).row + 1;
    // For the 25-character prompt, (80 - 25) / 2 = 27 steps, ending with the space at column 27
    // and the text at 28, kPromptColumn.
    const int steps = (kScreenColumns - static_cast<int>(text.size())) / 2;
    if (steps <= 0) return;  // 79 or more characters: no room to move (beyond 80: no use)
    // A space, then the text: the space blanks the cell where the previous write began.
    std::array<char, kScreenColumns + 1> buffer{' '};
    std::copy(text.begin(), text.end(), buffer.begin() + 1);
    const std::string_view line(buffer.data(), text.size() + 1);
    for (int column = 1; column <= steps; ++column) {
        delayMs(machine, kSlideStepMs);
        console.placeCursor(column, row);
        console.write(line);
    }
}

void shimmerPrompt(pc::Machine& machine, TextConsole& console) {
    for (const uint8_t colour : kShimmerColours) {
        console.placeCursor(kPromptColumn, kPromptRow);
        console.setForeground(colour);
        console.write(kPromptText);
        delayMs(machine, kShimmerStepMs);
    }
}

void setCursorVisible(pc::Machine& machine, uint8_t on) {
    if (on != 0) {
        setCursorShape(machine, kCursorOnStart, kCursorOnEnd);
    } else {
        setCursorShape(machine, kCursorOffStart, kCursorOffEnd);
    }
}

}  // namespace starshow
