#include "devices/pit.h"

#include "core/machine.h"

namespace pc {

namespace {
constexpr uint16_t kChannel0Port = 0x40;
constexpr uint16_t kCommandPort = 0x43;
constexpr uint8_t kAccessMask = 0x30;  // command bits 4-5: 00 latch, 11 low then high byte
}  // namespace

Pit::Pit(Machine& machine) : machine_(machine) {
    restart();
}

Nanos Pit::tickTime(int64_t n) const {
    // ceil(n * divisor * 1e9 / input clock), exact in 128 bits.
    return epoch_ + mulDivCeil(n * divisor_, kNsPerSecond, kInputHz);
}

void Pit::restart() {
    epoch_ = machine_.now();
    ticks_ = 0;
    ++generation_;
    scheduleNext();
}

void Pit::scheduleNext() {
    const uint64_t generation = generation_;
    machine_.events().schedule(tickTime(ticks_ + 1), [this, generation] {
        if (generation != generation_) return;
        ++ticks_;
        machine_.raiseIrq(kIrq);
        scheduleNext();
    });
}

uint8_t Pit::portRead(uint16_t port) {
    if (port != kChannel0Port) return 0xFF;
    uint16_t count = latched_;
    if (latchLowNext_) {
        // Counts down from the divisor once per input clock.
        const int64_t elapsed = mulDivFloor(machine_.now() - epoch_, kInputHz, kNsPerSecond);
        count = static_cast<uint16_t>(divisor_ - static_cast<uint32_t>(elapsed % divisor_));
        latched_ = count;
        latchLowNext_ = false;
        return static_cast<uint8_t>(count);
    }
    latchLowNext_ = true;
    return static_cast<uint8_t>(count >> 8);
}

void Pit::portWrite(uint16_t port, uint8_t value) {
    if (port == kCommandPort) {
        if ((value >> 6) != 0) return;  // only channel 0 is modelled
        if ((value & kAccessMask) == 0) {
            latchLowNext_ = true;  // counter latch: next reads give low, then high
        } else {
            lowBytePending_ = true;
        }
        return;
    }
    if (port != kChannel0Port) return;
    if (lowBytePending_) {
        lowByte_ = value;
        lowBytePending_ = false;
        return;
    }
    const uint32_t reload = static_cast<uint32_t>(lowByte_ | (value << 8));
    divisor_ = reload == 0 ? kDefaultDivisor : reload;
    lowBytePending_ = true;  // the next pair starts with a low byte again
    restart();
}

}  // namespace pc
