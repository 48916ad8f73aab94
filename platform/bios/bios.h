#pragma once
// The system BIOS: its data area, and the handlers it puts in the vector table at power-on —
// timer (08h, 1Ah, 1Ch), keyboard (09h, 16h), system services (15h), and the defaults for the
// hooks programs replace (1Bh break). The video BIOS belongs to the display adapter.

#include <cstdint>
#include <optional>

#include "core/regs.h"
#include "core/types.h"

namespace pc {

class Machine;
class Memory;

class Bios {
  public:
    static constexpr uint16_t kSegment = 0xF000;
    // Entry points at the addresses PC BIOSes traditionally use.
    static constexpr FarPtr kTimerEntry{kSegment, 0xFEA5};
    static constexpr FarPtr kKeyboardEntry{kSegment, 0xE987};
    static constexpr FarPtr kKeyboardServiceEntry{kSegment, 0xE82E};
    static constexpr FarPtr kTimeServiceEntry{kSegment, 0xFE6E};
    static constexpr FarPtr kSystemServiceEntry{kSegment, 0xF859};
    static constexpr FarPtr kEquipmentEntry{kSegment, 0xF84D};
    static constexpr FarPtr kMemorySizeEntry{kSegment, 0xF841};
    static constexpr FarPtr kIretEntry{kSegment, 0xFF53};
    // The real-time clock's periodic interrupt paces the microsecond wait: 1024 a second,
    // counted as 976 microseconds each.
    static constexpr int64_t kRtcHz = 1024;
    static constexpr uint32_t kRtcCountedUs = 976;

    explicit Bios(Machine& machine);

    // Keyboard buffer operations on the data area (also used by int 16h).
    bool keystrokeWaiting() const;
    // Removes and returns the next keystroke; 0 when none.
    uint16_t popKeystroke();
    uint16_t peekKeystroke() const;
    // Stores a keystroke; false when the buffer is full (the key is dropped).
    bool pushKeystroke(uint16_t keystroke);

  private:
    void keyboardInterrupt();
    void keyboardService(Regs& r);
    void timerInterrupt();
    void timeService(Regs& r);
    void systemService(Regs& r);
    void microsecondWait(uint32_t microseconds);
    std::optional<uint16_t> nextDeliverableKeystroke(bool enhanced);
    void handleMake(uint8_t code, bool extended);

    Machine& machine_;
    Memory& memory_;
    // The machine's clock-move count when the last peek found no key.
    std::optional<uint64_t> clockMovesAfterEmptyPeek_;
};

}  // namespace pc
