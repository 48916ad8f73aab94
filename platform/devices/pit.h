#pragma once
// The 8253/8254 timer, channel 0: drives IRQ 0 at 1,193,182 Hz divided by its reload value
// (65536 after power-on, about 18.2 interrupts a second).

#include <cstdint>

#include "core/port_bus.h"
#include "core/types.h"

namespace pc {

class Machine;

class Pit : public PortDevice {
  public:
    static constexpr int64_t kInputHz = 1'193'182;
    static constexpr uint32_t kDefaultDivisor = 65536;
    static constexpr int kIrq = 0;

    explicit Pit(Machine& machine);

    // Virtual time of the n-th channel-0 interrupt since the channel was last programmed.
    Nanos tickTime(int64_t n) const;
    uint32_t divisor() const { return divisor_; }

    uint8_t portRead(uint16_t port) override;
    void portWrite(uint16_t port, uint8_t value) override;

  private:
    void restart();
    void scheduleNext();

    Machine& machine_;
    uint32_t divisor_ = kDefaultDivisor;
    Nanos epoch_ = 0;
    int64_t ticks_ = 0;
    uint64_t generation_ = 0;
    // Reload value being written as low byte then high byte.
    bool lowBytePending_ = false;
    uint8_t lowByte_ = 0;
    bool latchLowNext_ = true;
    uint16_t latched_ = 0;
};

}  // namespace pc
