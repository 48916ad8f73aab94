#include "devices/keyboard.h"

#include "core/machine.h"
#include "devices/pic.h"

namespace pc {

namespace {
constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kReleaseBit = 0x80;
constexpr uint8_t kPauseSequence[] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};

// Status port bits.
constexpr uint8_t kStatusOutputFull = 0x01;
constexpr uint8_t kStatusSystemFlag = 0x04;
constexpr uint8_t kStatusNotInhibited = 0x10;
// System control port bits.
constexpr uint8_t kControlAcknowledge = 0x80;
constexpr uint8_t kControlRefreshToggle = 0x10;
constexpr Nanos kRefreshPeriodNs = 15'085;  // memory refresh request, toggles bit 4

}  // namespace

Keyboard::Keyboard(Machine& machine) : machine_(machine) {}

void Keyboard::keyDown(ScanKey key) {
    if (key.pause) {
        // Pause never repeats, and as the last key pressed it ends the repeat of any other.
        repeating_.reset();
        ++repeatGeneration_;
        sendBytes(kPauseSequence);
        return;
    }
    if (key.extended) pending_.push_back(kExtendedPrefix);
    pending_.push_back(key.code & 0x7F);
    deliverNext();
    repeating_ = key;
    ++repeatGeneration_;
    scheduleRepeat();
}

void Keyboard::keyUp(ScanKey key) {
    if (key.pause) return;  // Pause has no release code
    if (key.extended) pending_.push_back(kExtendedPrefix);
    pending_.push_back((key.code & 0x7F) | kReleaseBit);
    if (repeating_ && *repeating_ == key) {
        repeating_.reset();
        ++repeatGeneration_;
    }
    deliverNext();
}

void Keyboard::sendBytes(std::span<const uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    deliverNext();
}

void Keyboard::scheduleRepeat() {
    const uint64_t generation = repeatGeneration_;
    machine_.events().schedule(machine_.now() + kTypematicDelayNs,
                               [this, generation] { fireRepeat(generation); });
}

void Keyboard::fireRepeat(uint64_t generation) {
    // Repeats go on every period until the key is released or another key is pressed.
    if (generation != repeatGeneration_ || !repeating_) return;
    if (repeating_->extended) pending_.push_back(kExtendedPrefix);
    pending_.push_back(repeating_->code & 0x7F);
    deliverNext();
    machine_.events().schedule(machine_.now() + kTypematicPeriodNs,
                               [this, generation] { fireRepeat(generation); });
}

void Keyboard::deliverNext() {
    // One byte at a time: the next waits until the last was read and its interrupt ended.
    if (outputFull_ || pending_.empty() || machine_.pic().inService(kIrq)) return;
    output_ = pending_.front();
    pending_.pop_front();
    outputFull_ = true;
    machine_.raiseIrq(kIrq);
}

void Keyboard::interruptServed() {
    if (!outputFull_) deliverNext();
}

uint8_t Keyboard::portRead(uint16_t port) {
    switch (port) {
        case kDataPort:
            outputFull_ = false;
            if (!machine_.pic().inService(kIrq)) deliverNext();
            return output_;
        case kStatusPort:
            return kStatusSystemFlag | kStatusNotInhibited | (outputFull_ ? kStatusOutputFull : 0);
        case kControlPort: {
            const bool refresh = (machine_.now() / kRefreshPeriodNs) & 1;
            return static_cast<uint8_t>((controlPort_ & ~kControlRefreshToggle) |
                                        (refresh ? kControlRefreshToggle : 0));
        }
        default:
            return 0xFF;
    }
}

void Keyboard::portWrite(uint16_t port, uint8_t value) {
    if (port != kControlPort) return;  // controller commands are not needed by our programs
    // Pulsing bit 7 acknowledges the byte in the output buffer (XT-style handshake).
    if ((value & kControlAcknowledge) && !(controlPort_ & kControlAcknowledge)) {
        outputFull_ = false;
    }
    controlPort_ = value;
}

}  // namespace pc
