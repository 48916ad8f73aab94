/*
 * Reads and resets the BIOS data area's keyboard head and tail words, each access bracketed by cli
 * and sti on the machine.
 */
#include "starshow/keyboard_buffer.h"

#include "bios/bda.h"
#include "core/machine.h"

namespace starshow {

bool keyWaiting(pc::Machine& machine) {
    pc::Memory& memory = machine.memory();
    machine.cli();
    const uint16_t head = memory.read16(pc::bda::at(pc::bda::kKeyboardHead));
    const uint16_t tail = memory.read16(pc::bda::at(pc::bda::kKeyboardTail));
    machine.sti();
    // Equal pointers mean the ring is empty; unequal means at least one keystroke waits.
    return head != tail;
}

void flushKeyboard(pc::Machine& machine) {
    pc::Memory& memory = machine.memory();
    machine.cli();
    memory.write16(pc::bda::at(pc::bda::kKeyboardHead), pc::bda::kKeyboardBuffer);
    memory.write16(pc::bda::at(pc::bda::kKeyboardTail), pc::bda::kKeyboardBuffer);
    machine.sti();
}

}  // namespace starshow
