#include "bios/bios.h"

#include "bios/bda.h"
#include "core/machine.h"

namespace pc {

Bios::Bios(Machine& machine) : machine_(machine), memory_(machine.memory()) {
    // Every vector starts at a bare IRET (no routine there: it returns at once), then the
    // BIOS claims its own.
    for (int n = 0; n < 256; ++n) machine.setVector(static_cast<uint8_t>(n), kIretEntry);

    machine.installCodeAt(kTimerEntry, [this](Regs&) { timerInterrupt(); });
    machine.installCodeAt(kKeyboardEntry, [this](Regs&) { keyboardInterrupt(); });
    machine.installCodeAt(kKeyboardServiceEntry, [this](Regs& r) { keyboardService(r); });
    machine.installCodeAt(kTimeServiceEntry, [this](Regs& r) { timeService(r); });
    machine.installCodeAt(kSystemServiceEntry, [this](Regs& r) { systemService(r); });
    machine.installCodeAt(kEquipmentEntry,
                          [this](Regs& r) { r.ax = memory_.read16(bda::at(bda::kEquipment)); });
    machine.installCodeAt(kMemorySizeEntry,
                          [this](Regs& r) { r.ax = memory_.read16(bda::at(bda::kMemoryKb)); });
    machine.setVector(0x08, kTimerEntry);
    machine.setVector(0x09, kKeyboardEntry);
    machine.setVector(0x11, kEquipmentEntry);
    machine.setVector(0x12, kMemorySizeEntry);
    machine.setVector(0x15, kSystemServiceEntry);
    machine.setVector(0x16, kKeyboardServiceEntry);
    machine.setVector(0x1A, kTimeServiceEntry);

    memory_.write16(bda::at(bda::kMemoryKb), 640);
    memory_.write16(bda::at(bda::kKeyboardHead), bda::kKeyboardBuffer);
    memory_.write16(bda::at(bda::kKeyboardTail), bda::kKeyboardBuffer);
    memory_.write16(bda::at(bda::kKeyboardBufferStart), bda::kKeyboardBuffer);
    memory_.write16(bda::at(bda::kKeyboardBufferLimit), bda::kKeyboardBufferEnd);
    memory_.write8(bda::at(bda::kKeyboardFlags3), bda::kEnhancedKeyboard);

    // The system ROM is read-only; its model byte says "AT".
    memory_.ram()[0xFFFFE] = 0xFC;
    memory_.ram()[kIretEntry.linear()] = 0xCF;  // IRET
    memory_.setReadOnly(0xF0000, 0x100000, true);
}

// ---- Keyboard buffer ---------------------------------------------------------------------

bool Bios::keystrokeWaiting() const {
    Memory& m = memory_;
    return m.read16(bda::at(bda::kKeyboardHead)) != m.read16(bda::at(bda::kKeyboardTail));
}

uint16_t Bios::peekKeystroke() const {
    if (!keystrokeWaiting()) return 0;
    return memory_.read16(bda::at(memory_.read16(bda::at(bda::kKeyboardHead))));
}

uint16_t Bios::popKeystroke() {
    if (!keystrokeWaiting()) return 0;
    uint16_t head = memory_.read16(bda::at(bda::kKeyboardHead));
    const uint16_t key = memory_.read16(bda::at(head));
    head = static_cast<uint16_t>(head + 2);
    if (head >= memory_.read16(bda::at(bda::kKeyboardBufferLimit))) {
        head = memory_.read16(bda::at(bda::kKeyboardBufferStart));
    }
    memory_.write16(bda::at(bda::kKeyboardHead), head);
    return key;
}

bool Bios::pushKeystroke(uint16_t keystroke) {
    const uint16_t tail = memory_.read16(bda::at(bda::kKeyboardTail));
    uint16_t next = static_cast<uint16_t>(tail + 2);
    if (next >= memory_.read16(bda::at(bda::kKeyboardBufferLimit))) {
        next = memory_.read16(bda::at(bda::kKeyboardBufferStart));
    }
    if (next == memory_.read16(bda::at(bda::kKeyboardHead))) return false;  // full
    memory_.write16(bda::at(tail), keystroke);
    memory_.write16(bda::at(bda::kKeyboardTail), next);
    return true;
}

}  // namespace pc
