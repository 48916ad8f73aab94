#pragma once
// The I/O port space. Devices claim the ports they decode; an unclaimed port reads as FFh
// (nothing drives the bus) and ignores writes.

#include <array>
#include <cstdint>
#include <optional>

#include "core/types.h"

namespace pc {

class PortDevice {
  public:
    virtual ~PortDevice() = default;
    virtual uint8_t portRead(uint16_t port) = 0;
    virtual void portWrite(uint16_t port, uint8_t value) = 0;
    // For status ports whose bits follow the clock: the earliest time at or after `from` at
    // which (read & mask) == value will hold, if the device can tell without being polled.
    // Lets a polling loop jump straight to its answer instead of spinning microsecond by
    // microsecond; the result must equal what polling would have seen.
    virtual std::optional<Nanos> predictPortMatch(uint16_t /*port*/, uint8_t /*mask*/,
                                                  uint8_t /*value*/, Nanos /*from*/) {
        return std::nullopt;
    }
};

class PortBus {
  public:
    void claim(uint16_t first, uint16_t last, PortDevice* device) {
        for (uint32_t p = first; p <= last; ++p) devices_[p] = device;
    }
    void release(uint16_t first, uint16_t last) { claim(first, last, nullptr); }
    PortDevice* device(uint16_t port) const { return devices_[port]; }
    uint8_t read(uint16_t port) { return devices_[port] ? devices_[port]->portRead(port) : 0xFF; }
    void write(uint16_t port, uint8_t v) {
        if (devices_[port]) devices_[port]->portWrite(port, v);
    }

  private:
    std::array<PortDevice*, 0x10000> devices_{};
};

}  // namespace pc
