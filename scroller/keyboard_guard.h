#pragma once
// The keyboard guard: while the show runs it sits on the keyboard interrupt and lets only Esc,
// keypad minus and keypad plus through to the BIOS, so that nothing else can end or disturb
// the show. Every other scan code, releases included, is acknowledged and dropped.

#include <cstdint>

#include "core/regs.h"
#include "core/types.h"

namespace pc {
class Machine;
}

namespace scroller {

class KeyboardGuard {
  public:
    static constexpr uint8_t kKeyboardVector = 0x09;
    static constexpr uint8_t kEscPressed = 0x01;
    static constexpr uint8_t kKeypadMinusPressed = 0x4A;
    static constexpr uint8_t kKeypadPlusPressed = 0x4E;

    explicit KeyboardGuard(pc::Machine& machine);
    // A run stopped by the host in the middle of the show must not leave the vector table
    // pointing at a guard that no longer exists.
    ~KeyboardGuard();
    KeyboardGuard(const KeyboardGuard&) = delete;
    KeyboardGuard& operator=(const KeyboardGuard&) = delete;

    // Both with interrupts disabled, so no interrupt finds the vector half written.
    void installGuard();
    void removeGuard();

  private:
    void keyboardGuard(pc::Regs& regs);

    pc::Machine& m_;
    pc::FarPtr entry_;
    pc::FarPtr savedVector_;
    bool installed_ = false;
};

}  // namespace scroller
