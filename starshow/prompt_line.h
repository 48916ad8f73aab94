#pragma once
// The "Press Any Key To Continue" prompt on the bottom row of the first text screen: it slides
// in from the left to the centre, shimmers through blue, light blue, light cyan and white
// until a key is waiting, and is blanked. Also the cursor switch used around the text screens.
// Columns and rows count from 1.

#include <cstdint>
#include <string_view>

namespace pc {
class Machine;
}

namespace starshow {

class TextConsole;

inline constexpr std::string_view kPromptText = "Press Any Key To Continue";
inline constexpr int kPromptRow = 25;
inline constexpr int kPromptColumn = 28;  // where the centred prompt comes to rest
inline constexpr uint16_t kSlideStepMs = 25;
inline constexpr uint16_t kShimmerStepMs = 100;

// Slides the prompt in, shimmers it until a key is waiting (tested after each whole cycle),
// blanks it, and empties the keyboard buffer when flush is 1.
void showPromptAndWait(pc::Machine& machine, TextConsole& console, uint16_t flush);

// Moves the text in from the left to the centre of the cursor's row: for column 1 to
// (80 - length) div 2, waits 25 ms and writes a space and the text there.
void slideInCentred(pc::Machine& machine, TextConsole& console, std::string_view text);

// One colour cycle of the prompt in its centred place: colours 1, 9, 11, 15, 11, 9, 1, each
// written and held for 100 ms.
void shimmerPrompt(pc::Machine& machine, TextConsole& console);

// Cursor shape lines 6-7 when on is non-zero, none (14-0) when it is 0.
void setCursorVisible(pc::Machine& machine, uint8_t on);

}  // namespace starshow
