// The BIOS timer: the tick count kept by interrupt 8, the time-of-day service (1Ah), and
// the system services of interrupt 15h, among them the microsecond wait.

#include "bios/bda.h"
#include "bios/bios.h"
#include "core/machine.h"
#include "devices/pic.h"

namespace pc {

void Bios::timerInterrupt() {
    uint32_t ticks = memory_.read32(bda::at(bda::kTickCount)) + 1;
    if (ticks >= bda::kTicksPerDay) {
        ticks = 0;
        memory_.write8(bda::at(bda::kMidnight), 1);
    }
    memory_.write32(bda::at(bda::kTickCount), ticks);
    machine_.interrupt(0x1C);  // the user tick hook, before the end of interrupt
    machine_.out8(Pic::kCommandPort, Pic::kNonSpecificEoi);
}

void Bios::timeService(Regs& r) {
    switch (r.ah()) {
        case 0x00: {
            const uint32_t ticks = memory_.read32(bda::at(bda::kTickCount));
            r.cx = static_cast<uint16_t>(ticks >> 16);
            r.dx = static_cast<uint16_t>(ticks);
            r.setAl(memory_.read8(bda::at(bda::kMidnight)));
            memory_.write8(bda::at(bda::kMidnight), 0);
            break;
        }
        case 0x01:
            memory_.write32(bda::at(bda::kTickCount), (uint32_t{r.cx} << 16) | r.dx);
            memory_.write8(bda::at(bda::kMidnight), 0);
            break;
        default:
            r.carry = true;
            break;
    }
}

void Bios::microsecondWait(uint32_t microseconds) {
    // The BIOS counts the request down by 976 us on every periodic clock interrupt and
    // returns at the interrupt that takes it below zero.
    const int64_t periods = microseconds / kRtcCountedUs + 1;
    const int64_t endPeriod = mulDivFloor(machine_.now(), kRtcHz, kNsPerSecond) + periods;
    const Nanos end = mulDivCeil(endPeriod, kNsPerSecond, kRtcHz);
    const bool savedInterrupts = machine_.interruptsEnabled();
    machine_.sti();
    machine_.runUntil(end);
    machine_.setInterruptsEnabled(savedInterrupts);
}

void Bios::systemService(Regs& r) {
    switch (r.ah()) {
        case 0x86:
            microsecondWait((uint32_t{r.cx} << 16) | r.dx);
            r.carry = false;
            break;
        case 0x4F:  // keyboard intercept: process the scan code
            r.carry = true;
            break;
        case 0x90:
        case 0x91:
            r.carry = false;
            r.setAh(0);
            break;
        default:
            r.carry = true;
            r.setAh(0x86);  // function not supported
            break;
    }
}

}  // namespace pc
