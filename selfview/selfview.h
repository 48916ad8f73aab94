#pragma once
// selfview: the self-displaying picture. Its container is its program image; it finds the
// display, draws the picture line by line straight into video memory, waits for a key or for
// a number of seconds, and returns to text mode unless told to keep the picture.

#include <cstdint>
#include <span>

#include "core/machine.h"
#include "selfview/command_line.h"
#include "selfview/container.h"

namespace selfview {

// Exit codes.
constexpr uint8_t kExitNormal = 0;
constexpr uint8_t kExitNoAdapter = 1;
constexpr uint8_t kExitInappropriateCard = 2;

// The timed wait counts 18 ticks for a second.
constexpr uint16_t kTicksPerSecond = 18;

// Runs the program with `container` as its image (it is loaded into the program's memory);
// ends through DOS with the exit code.
void run(pc::Machine& m, std::span<const uint8_t> container);

class Display;

// Draws the picture whose stream starts at `stream` into a display that is set up: line by
// line from the top, as many lines as both the picture and the screen have.
void drawPicture(Display& display, const PictureHeader& header, pc::FarPtr stream);

// Waits `waitSeconds` x 18 timer ticks on the timer-tick hook; with `keyEndsWait` a key
// waiting in the BIOS buffer cuts the wait short (the key stays there).
void timedWait(pc::Machine& m, uint16_t waitSeconds, bool keyEndsWait);

}  // namespace selfview
