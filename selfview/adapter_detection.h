#pragma once
// Finding the display adapter by asking the machine: the video BIOS extension's signature,
// the BIOS's functionality and state information, the current mode, and for monochrome
// cards the Hercules card's changing status bit.

#include "core/machine.h"
#include "selfview/display_kind.h"

namespace selfview {

DisplayKind detectAdapter(pc::Machine& m);

// Watches bit 7 of the monochrome status port for one timer tick: set at any read means a
// Hercules card.
bool herculesStatusTest(pc::Machine& m);

// Writes 16 words alternately FF00h and 00FFh at B000h:0000h and reads each back: true when
// every one holds, i.e. there is memory there.
bool monochromeMemoryProbe(pc::Machine& m);

}  // namespace selfview
