// The BIOS keyboard: the interrupt 9 handler that turns scan codes into keystrokes and shift
// states, and the interrupt 16h service that hands keystrokes to programs.

#include "bios/bda.h"
#include "bios/bios.h"
#include "bios/keyboard_layout.h"
#include "core/machine.h"
#include "devices/keyboard.h"
#include "devices/pic.h"

namespace pc {

namespace {

constexpr uint8_t kPrefixE0 = 0xE0;
constexpr uint8_t kPrefixE1 = 0xE1;
constexpr uint8_t kReleaseBit = 0x80;
constexpr uint8_t kLeftShiftKey = 0x2A;
constexpr uint8_t kRightShiftKey = 0x36;
constexpr uint8_t kCtrlKey = 0x1D;
constexpr uint8_t kAltKey = 0x38;
constexpr uint8_t kCapsLockKey = 0x3A;
constexpr uint8_t kNumLockKey = 0x45;
constexpr uint8_t kScrollLockKey = 0x46;
constexpr uint8_t kInsertKey = 0x52;

// What a program that asks with the original functions (00h, 01h) receives of a keystroke.
// Keystrokes of keys the original keyboard did not have are not delivered at all.
std::optional<uint16_t> forOriginalKeyboard(uint16_t key) {
    const uint8_t scan = static_cast<uint8_t>(key >> 8);
    const uint8_t ch = static_cast<uint8_t>(key);
    if (scan == 0xE0) return static_cast<uint16_t>(((ch == 0x2F ? 0x35 : 0x1C) << 8) | ch);
    if (ch == 0xF0 && scan != 0) return std::nullopt;
    if (scan > 0x84) return std::nullopt;
    if (ch == 0xE0 && scan != 0) return static_cast<uint16_t>(scan << 8);
    return key;
}

}  // namespace

void Bios::keyboardInterrupt() {
    const uint8_t code = machine_.in8(Keyboard::kDataPort);
    const uint32_t f1At = bda::at(bda::kKeyboardFlags1);
    const uint32_t f2At = bda::at(bda::kKeyboardFlags2);
    const uint32_t f3At = bda::at(bda::kKeyboardFlags3);
    uint8_t f1 = memory_.read8(f1At);
    uint8_t f2 = memory_.read8(f2At);
    uint8_t f3 = memory_.read8(f3At);
    const auto endOfInterrupt = [this] { machine_.out8(Pic::kCommandPort, Pic::kNonSpecificEoi); };
    const auto store = [&] {
        memory_.write8(f1At, f1);
        memory_.write8(f2At, f2);
        memory_.write8(f3At, f3);
    };

    if (code == kPrefixE0 || code == kPrefixE1) {
        f3 |= code == kPrefixE0 ? bda::kE0Prefix : bda::kE1Prefix;
        store();
        endOfInterrupt();
        return;
    }
    const bool extended = f3 & bda::kE0Prefix;
    const bool pauseSequence = f3 & bda::kE1Prefix;
    const bool release = code & kReleaseBit;
    const uint8_t make = code & 0x7F;
    if (pauseSequence && make == kCtrlKey) {  // E1 1D ..: the Ctrl inside the Pause sequence
        endOfInterrupt();
        return;
    }
    f3 &= static_cast<uint8_t>(~(bda::kE0Prefix | bda::kE1Prefix));

    const bool shiftKey =
        make == kLeftShiftKey || make == kRightShiftKey || make == kCtrlKey || make == kAltKey;
    if ((f2 & bda::kPaused) && !shiftKey) {
        // While paused, the next key press ends the pause and is swallowed. Shift, Ctrl and
        // Alt do not end it and are still tracked, so the shift states stay true to the keys.
        if (!release && !pauseSequence) f2 &= static_cast<uint8_t>(~bda::kPaused);
        store();
        endOfInterrupt();
        return;
    }
    // Extended keyboards send fake shifts around some grey keys; they mean nothing.
    if (extended && (make == kLeftShiftKey || make == kRightShiftKey)) {
        store();
        endOfInterrupt();
        return;
    }

    const auto setBit = [](uint8_t& flags, uint8_t bit, bool on) {
        flags = static_cast<uint8_t>(on ? (flags | bit) : (flags & ~bit));
    };
    const auto toggleKey = [&](uint8_t state, uint8_t held) {
        if (!release && !(f2 & held)) f1 ^= state;
        setBit(f2, held, !release);
    };
    bool handled = true;
    switch (make) {
        case kLeftShiftKey:
            setBit(f1, bda::kLeftShift, !release);
            break;
        case kRightShiftKey:
            setBit(f1, bda::kRightShift, !release);
            break;
        case kCtrlKey:
            setBit(extended ? f3 : f2, extended ? bda::kRightCtrlDown : bda::kLeftCtrlDown,
                   !release);
            setBit(f1, bda::kCtrl, (f2 & bda::kLeftCtrlDown) || (f3 & bda::kRightCtrlDown));
            break;
        case kAltKey:
            setBit(extended ? f3 : f2, extended ? bda::kRightAltDown : bda::kLeftAltDown, !release);
            setBit(f1, bda::kAlt, (f2 & bda::kLeftAltDown) || (f3 & bda::kRightAltDown));
            break;
        case kCapsLockKey:
            toggleKey(bda::kCapsLock, bda::kCapsLockDown);
            break;
        case kNumLockKey:
            if (pauseSequence) {
                handled = false;
            } else {
                toggleKey(bda::kNumLock, bda::kNumLockDown);
            }
            break;
        case kScrollLockKey:
            handled = !(f1 & bda::kCtrl) && !extended;
            if (handled) toggleKey(bda::kScrollLock, bda::kScrollLockDown);
            break;
        case kInsertKey:
            // The keypad 0 is Insert unless Num Lock (or Shift, but not both) makes it a digit.
            if (extended ||
                ((f1 & bda::kNumLock) != 0) == ((f1 & (bda::kLeftShift | bda::kRightShift)) != 0)) {
                toggleKey(bda::kInsert, bda::kInsertDown);
            }
            handled = false;  // Insert also gives a keystroke
            break;
        default:
            handled = false;
            break;
    }
    store();
    if (handled || release) {
        endOfInterrupt();
        return;
    }

    if (make == kScrollLockKey && (f1 & bda::kCtrl)) {
        // Ctrl+Break: flag it, empty the buffer, leave a keystroke of two zero codes, and
        // tell whoever hooked the break interrupt.
        memory_.write8(bda::at(bda::kBreakFlag), bda::kBreakPressed);
        const uint16_t start = memory_.read16(bda::at(bda::kKeyboardBufferStart));
        memory_.write16(bda::at(bda::kKeyboardHead), start);
        memory_.write16(bda::at(bda::kKeyboardTail), start);
        pushKeystroke(0x0000);
        machine_.interrupt(0x1B);
        endOfInterrupt();
        return;
    }
    if (pauseSequence && make == kNumLockKey) {
        // Pause: hold everything here until the next key press, with interrupts served.
        f2 |= bda::kPaused;
        memory_.write8(f2At, f2);
        endOfInterrupt();
        machine_.sti();
        while (memory_.read8(f2At) & bda::kPaused) machine_.idle();
        return;
    }

    handleMake(make, extended);
    endOfInterrupt();
}

void Bios::handleMake(uint8_t make, bool extended) {
    const uint8_t f1 = memory_.read8(bda::at(bda::kKeyboardFlags1));
    const KeyTranslation& t = extended ? extendedKeyTranslation(make) : keyTranslation(make);
    uint16_t key;
    if (f1 & bda::kAlt) {
        key = t.alt;
    } else if (f1 & bda::kCtrl) {
        key = t.ctrl;
    } else {
        bool shifted = f1 & (bda::kLeftShift | bda::kRightShift);
        if (t.letter && (f1 & bda::kCapsLock)) shifted = !shifted;
        if (t.keypad && (f1 & bda::kNumLock)) shifted = !shifted;
        key = shifted ? t.shift : t.normal;
    }
    if (key == 0) return;  // no keystroke for this combination
    pushKeystroke(key);    // a full buffer drops the key
}

std::optional<uint16_t> Bios::nextDeliverableKeystroke(bool enhanced) {
    // Keystrokes the asking service cannot report are taken out of the buffer on the way.
    while (keystrokeWaiting()) {
        const uint16_t raw = peekKeystroke();
        const std::optional<uint16_t> key =
            enhanced ? std::optional<uint16_t>(raw) : forOriginalKeyboard(raw);
        if (key) return key;
        popKeystroke();
    }
    return std::nullopt;
}

void Bios::keyboardService(Regs& r) {
    const bool savedInterrupts = machine_.interruptsEnabled();
    machine_.sti();  // the service runs with interrupts on, so keys keep arriving
    const uint8_t function = r.ah();
    bool emptyPeek = false;
    switch (function) {
        case 0x00:
        case 0x10: {
            std::optional<uint16_t> key;
            while (!(key = nextDeliverableKeystroke(function == 0x10))) machine_.idle();
            popKeystroke();
            r.ax = *key;
            break;
        }
        case 0x01:
        case 0x11: {
            // A waiting keystroke of two zero codes (Ctrl+Break) is still a keystroke.
            const bool enhanced = function == 0x11;
            std::optional<uint16_t> key = nextDeliverableKeystroke(enhanced);
            if (!key && clockMovesAfterEmptyPeek_ == machine_.clockMoves()) {
                // Nothing but BIOS and DOS calls since the last peek found nothing: the
                // program only polls, so let the clock run on to the next event, as HLT
                // would. A peek between other work returns at once, keeping that work's pace.
                machine_.idle();
                key = nextDeliverableKeystroke(enhanced);
            }
            emptyPeek = !key;
            r.zero = !key;
            if (key) r.ax = *key;
            break;
        }
        case 0x02:
            r.setAl(memory_.read8(bda::at(bda::kKeyboardFlags1)));
            break;
        case 0x05:
            r.setAl(pushKeystroke(r.cx) ? 0 : 1);
            break;
        case 0x12: {
            const uint8_t f2 = memory_.read8(bda::at(bda::kKeyboardFlags2));
            const uint8_t f3 = memory_.read8(bda::at(bda::kKeyboardFlags3));
            r.setAl(memory_.read8(bda::at(bda::kKeyboardFlags1)));
            r.setAh(static_cast<uint8_t>((f2 & 0x73) | (f3 & 0x0C)));
            break;
        }
        default:
            break;
    }
    machine_.setInterruptsEnabled(savedInterrupts);  // IRET restores the caller's flags
    if (emptyPeek) clockMovesAfterEmptyPeek_ = machine_.clockMoves();
}

}  // namespace pc
