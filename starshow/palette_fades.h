#pragma once
// The four palette effects: a fade to black and a flash-out that talk to the DAC ports and
// pace themselves by the vertical retrace, and a jump to white and a fade down onto a target
// palette that go through the BIOS palette services. All four work on all 256 entries.

#include <array>
#include <cstdint>
#include <span>

#include "core/types.h"

namespace pc {
class Machine;
}

namespace starshow {

inline constexpr int kDacEntries = 256;
inline constexpr uint16_t kDacBytes = kDacEntries * 3;  // red, green, blue per entry
inline constexpr int kFadePasses = 64;

class PaletteFades {
  public:
    // Reserves, in the program's memory, the tables the BIOS block write reads from.
    explicit PaletteFades(pc::Machine& machine);

    // 64 passes: every non-zero component drops by 1 per pass; the DAC ends all black.
    void fadeOutDac();
    // 64 passes: every non-zero component rises by 1 per pass, unbounded, so a component
    // written as 64 is held as 0 by the DAC and stays there; the DAC ends all black.
    void flashOutDac();
    // Every component of all 256 entries written as 255 in one block write: full white.
    void setAllWhite();
    // 64 passes, each lowering by 1 every component above its target (nothing is raised),
    // writing the table and pausing; the DAC ends on the target when it started at or above it.
    void fadeDownToPalette(std::span<const uint8_t, kDacBytes> target, uint8_t pauseMs);

    // The DAC into a 768-byte table in the machine's memory, one BIOS read per entry.
    void readDacBios(pc::FarPtr table);
    // A 768-byte table in the machine's memory to the DAC, entries 0 to 255, one block write.
    void writeDacBios(pc::FarPtr table);

  private:
    enum class Step { Down, Up };
    void retracePacedPasses(Step step);

    pc::Machine& machine_;
    // The DAC as read at the start of each retrace-paced pass.
    std::array<uint8_t, kDacBytes> dacWorkBuffer_{};
    // Tables handed to the BIOS block write (ES:DX), in the program's memory.
    pc::FarPtr whiteTable_;
    pc::FarPtr currentTable_;
};

}  // namespace starshow
