#pragma once
// Small helpers for driving a fresh machine from tests.

#include <cstdint>

#include "bios/bda.h"
#include "core/machine.h"
#include "devices/keyboard.h"
#include "dos/dos.h"
#include "time_limit.h"
#include "video/display_adapter.h"

namespace pc::test {

inline Regs call(Machine& m, uint8_t vector, Regs r) {
    m.interrupt(vector, r);
    return r;
}

inline Regs call(Machine& m, uint8_t vector, uint16_t ax) {
    Regs r;
    r.ax = ax;
    m.interrupt(vector, r);
    return r;
}

inline void setMode(Machine& m, uint8_t mode) {
    call(m, 0x10, mode);
}

// Presses and releases a key now; the BIOS sees it at the next machine operation.
inline void tap(Machine& m, ScanKey key) {
    m.keyboard().keyDown(key);
    m.keyboard().keyUp(key);
    m.elapse(kNsPerMs);
}

inline uint16_t bdaWord(Machine& m, uint16_t offset) {
    return m.memory().read16(bda::at(offset));
}
inline uint8_t bdaByte(Machine& m, uint16_t offset) {
    return m.memory().read8(bda::at(offset));
}

// Number of keystrokes in the BIOS buffer.
inline int bufferedKeys(Machine& m) {
    const int head = bdaWord(m, bda::kKeyboardHead);
    const int tail = bdaWord(m, bda::kKeyboardTail);
    return ((tail - head + 32) % 32) / 2;
}

constexpr ScanKey kEsc{0x01};
constexpr ScanKey kSpace{0x39};
constexpr ScanKey kA{0x1E};
constexpr ScanKey kLeftShift{0x2A};
constexpr ScanKey kLeftCtrl{0x1D};
constexpr ScanKey kBreak{0x46, true};

}  // namespace pc::test
