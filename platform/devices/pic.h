#pragma once
// The 8259 programmable interrupt controller (master only: IRQ 0 to 7). Devices raise lines;
// the CPU takes the highest-priority request that is not masked and not blocked by an
// interrupt of equal or higher priority still in service; the handler ends it with an EOI.

#include <cstdint>
#include <optional>

#include "core/port_bus.h"

namespace pc {

class Machine;

class Pic : public PortDevice {
  public:
    static constexpr uint16_t kCommandPort = 0x20;
    static constexpr uint16_t kDataPort = 0x21;
    static constexpr uint8_t kNonSpecificEoi = 0x20;

    explicit Pic(Machine& machine) : machine_(machine) {}

    void raise(int line) { requested_ |= static_cast<uint8_t>(1u << line); }
    // The line the CPU would take now, if any.
    std::optional<int> pendingLine() const;
    // The CPU takes the line: it moves from requested to in service. Returns the vector.
    uint8_t acknowledge(int line);
    bool inService(int line) const { return (inService_ >> line) & 1u; }
    uint8_t mask() const { return mask_; }

    uint8_t portRead(uint16_t port) override;
    void portWrite(uint16_t port, uint8_t value) override;

  private:
    void endOfInterrupt(int line);

    Machine& machine_;
    uint8_t requested_ = 0;
    uint8_t inService_ = 0;
    uint8_t mask_ = 0;  // the BIOS leaves IRQ 0 and 1 unmasked; we unmask all
    uint8_t vectorBase_ = 0x08;
    bool readInService_ = false;
    int initStep_ = 0;  // position in an initialisation sequence (ICW2..ICW4)
    bool expectIcw4_ = false;
};

}  // namespace pc
