#pragma once
// Direct looks at the BIOS keyboard buffer: its head and tail words, read and written with
// interrupts disabled so that the keyboard interrupt never leaves a half-updated pair.

namespace pc {
class Machine;
}

namespace starshow {

// True when a keystroke waits in the buffer (head and tail differ); removes nothing.
bool keyWaiting(pc::Machine& machine);

// Empties the buffer: head and tail both back to its first slot.
void flushKeyboard(pc::Machine& machine);

}  // namespace starshow
