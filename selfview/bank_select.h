#pragma once
// Moving the 64 KiB window at A000h over the memory of a super VGA chipset. The chipset is
// reprogrammed only when the bank really changes; the first selection always programs it.

#include <cstdint>

#include "core/machine.h"
#include "selfview/display_kind.h"

namespace selfview {

class BankSelector {
  public:
    static constexpr uint16_t kNoBank = 0xFFFF;

    BankSelector(pc::Machine& m, DisplayKind display) : m_(m), display_(display) {}

    // ATI keeps the port of its extended registers in its ROM; read it after the mode set.
    void readAtiExtendedPort();
    void selectBank(uint16_t bank);
    uint16_t currentBank() const { return currentBank_; }

  private:
    void graphicsWrite(uint8_t index, uint8_t value);
    uint8_t graphicsRead(uint8_t index);
    void sequencerWrite(uint8_t index, uint8_t value);
    uint8_t sequencerRead(uint8_t index);

    pc::Machine& m_;
    DisplayKind display_;
    uint16_t currentBank_ = kNoBank;
    uint16_t atiExtendedPort_ = 0;
};

}  // namespace selfview
