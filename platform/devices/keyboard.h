#pragma once
// The keyboard and its controller: scan code set 1 bytes arrive in the controller's output
// buffer one at a time, each raising IRQ 1; the program (or the BIOS) reads them from port
// 60h. Port 61h is the system control port through which XT-style handlers acknowledge a
// byte. The keyboard itself repeats the last key held down (typematic), as real ones do.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "core/port_bus.h"
#include "core/types.h"

namespace pc {

class Machine;

class Keyboard : public PortDevice {
  public:
    static constexpr uint16_t kDataPort = 0x60;
    static constexpr uint16_t kControlPort = 0x61;  // system control port B
    static constexpr uint16_t kStatusPort = 0x64;
    static constexpr int kIrq = 1;
    // Typematic defaults of a PC keyboard: 500 ms before the first repeat, then 10.9 a second.
    static constexpr Nanos kTypematicDelayNs = 500 * kNsPerMs;
    static constexpr Nanos kTypematicPeriodNs = 91'743'119;  // 1 s / 10.9

    explicit Keyboard(Machine& machine);

    // Host side: a key goes down or up. Down sends the make code (with its E0 prefix for
    // extended keys, or the whole Pause sequence) and starts the typematic repeat of that
    // key (Pause only stops the repeat: it never repeats); up sends the break code and stops
    // the repeat if it was the repeating key.
    void keyDown(ScanKey key);
    void keyUp(ScanKey key);
    // Host side: raw scan-code bytes, exactly as given.
    void sendBytes(std::span<const uint8_t> bytes);

    uint8_t portRead(uint16_t port) override;
    void portWrite(uint16_t port, uint8_t value) override;

    // Called by the interrupt controller at end of interrupt: the next byte may come.
    void interruptServed();

  private:
    void deliverNext();
    void scheduleRepeat();
    void fireRepeat(uint64_t generation);

    Machine& machine_;
    std::deque<uint8_t> pending_;
    uint8_t output_ = 0;
    bool outputFull_ = false;
    uint8_t controlPort_ = 0;
    std::optional<ScanKey> repeating_;
    uint64_t repeatGeneration_ = 0;
};

}  // namespace pc
