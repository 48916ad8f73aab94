/*
 * Puts a handler of its own on the keyboard interrupt and takes it off again. The constructor
 * registers keyboardGuard with DOS as callable code and keeps its far address in entry_.
 * installGuard saves the current vector and points the vector at entry_, and removeGuard puts the
 * saved vector back. The destructor restores the vector only while installed_ is set. Scan codes
 * the guard lets through go to the saved handler; the guard acknowledges every other one itself.
 */
#include "scroller/keyboard_guard.h"

#include "core/machine.h"
#include "dos/dos.h"

namespace scroller {
namespace {

constexpr uint16_t kKeyboardDataPort = 0x60;
constexpr uint16_t kSystemControlPort = 0x61;
constexpr uint8_t kKeyboardAcknowledge = 0x80;
constexpr uint16_t kInterruptControllerPort = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;

}  // namespace

KeyboardGuard::KeyboardGuard(pc::Machine& machine)
    : m_(machine), entry_(machine.dos().installCode([this](pc::Regs& r) { keyboardGuard(r); })) {}

KeyboardGuard::~KeyboardGuard() {
    if (installed_) m_.setVector(kKeyboardVector, savedVector_);
}

void KeyboardGuard::installGuard() {
    m_.cli();
    savedVector_ = m_.vector(kKeyboardVector);
    m_.setVector(kKeyboardVector, entry_);
    installed_ = true;
    m_.sti();
}

void KeyboardGuard::removeGuard() {
    m_.cli();
    m_.setVector(kKeyboardVector, savedVector_);
    installed_ = false;
    m_.sti();
}

// Changes no register: the saved handler gets them as the interrupt found them.
void KeyboardGuard::keyboardGuard(pc::Regs& regs) {
    const uint8_t scanCode = m_.in8(kKeyboardDataPort);
    if (scanCode == kEscPressed || scanCode == kKeypadMinusPressed ||
        scanCode == kKeypadPlusPressed) {
        m_.callFar(savedVector_, regs);
        return;
    }
    // Dropped keys are acknowledged here, because the saved handler is not called for them: the
    // acknowledge bit of the system control port is set and then cleared, and the interrupt
    // controller gets an end of interrupt.
    const uint8_t control = m_.in8(kSystemControlPort);
    m_.out8(kSystemControlPort, static_cast<uint8_t>(control | kKeyboardAcknowledge));
    m_.out8(kSystemControlPort, control);
    m_.out8(kInterruptControllerPort, kEndOfInterrupt);
}

}  // namespace scroller
