#include "core/machine.h"

#include "bios/bios.h"
#include "devices/keyboard.h"
#include "devices/pic.h"
#include "devices/pit.h"
#include "dos/dos.h"
#include "host/frame.h"
#include "host/frontend.h"
#include "video/display_adapter.h"
#include "video/make_adapter.h"

namespace pc {

Machine::Machine(const MachineConfig& config)
    : adapterKind_(config.adapter), frame_(std::make_unique<Frame>()) {
    pic_ = std::make_unique<Pic>(*this);
    pit_ = std::make_unique<Pit>(*this);
    keyboard_ = std::make_unique<Keyboard>(*this);
    ports_.claim(Pic::kCommandPort, Pic::kDataPort, pic_.get());
    ports_.claim(0x40, 0x43, pit_.get());
    ports_.claim(Keyboard::kDataPort, Keyboard::kDataPort, keyboard_.get());
    ports_.claim(Keyboard::kControlPort, Keyboard::kControlPort, keyboard_.get());
    ports_.claim(Keyboard::kStatusPort, Keyboard::kStatusPort, keyboard_.get());

    display_ = makeDisplayAdapter(*this, config.adapter);
    bios_ = std::make_unique<Bios>(*this);
    dos_ = std::make_unique<Dos>(*this);
    display_->powerOn();
}

Machine::~Machine() = default;

void Machine::runUntil(Nanos t) {
    ++clockMoves_;
    advance(t);
}

void Machine::advance(Nanos t) {
    const bool stopping = deadline_ >= 0 && t >= deadline_;
    const Nanos target = stopping ? deadline_ : t;
    while (!events_.empty() && events_.nextTime() <= target) {
        const Nanos at = events_.nextTime();
        if (at > now_) now_ = at;
        EventQueue::Action action = events_.pop();
        action();
        deliverInterrupts();
    }
    // A handler that ran meanwhile may already have taken time beyond the target.
    if (target > now_) now_ = target;
    if (stopping) throw RunStopped{};
    deliverInterrupts();
}

void Machine::idle() {
    if (events_.empty()) return;
    runUntil(events_.nextTime());
}

void Machine::sti() {
    interruptsEnabled_ = true;
    deliverInterrupts();
}

void Machine::setInterruptsEnabled(bool on) {
    if (on) {
        sti();
    } else {
        cli();
    }
}

void Machine::deliverInterrupts() {
    while (interruptsEnabled_) {
        const std::optional<int> line = pic_->pendingLine();
        if (!line) return;
        const uint8_t vectorNumber = pic_->acknowledge(*line);
        // Entering through an interrupt gate clears IF; IRET brings the caller's flags back.
        interruptsEnabled_ = false;
        Regs regs;
        interrupt(vectorNumber, regs);
        interruptsEnabled_ = true;
    }
}

void Machine::raiseIrq(int line) {
    pic_->raise(line);
}

uint8_t Machine::in8(uint16_t port) {
    const uint8_t value = ports_.read(port);
    elapse(kPortAccessNs);
    return value;
}

void Machine::out8(uint16_t port, uint8_t value) {
    ports_.write(port, value);
    elapse(kPortAccessNs);
}

void Machine::out16(uint16_t port, uint16_t value) {
    out8(port, static_cast<uint8_t>(value));
    out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

void Machine::waitPort(uint16_t port, uint8_t mask, uint8_t value) {
    for (;;) {
        if ((in8(port) & mask) == value) return;
        PortDevice* device = ports_.device(port);
        if (!device) {
            // Nothing answers here: the floating bus reads FFh for ever, and the loop never
            // ends. Let time run on from event to event (as the polling would, only faster)
            // until the run is stopped.
            for (;;) {
                if (events_.empty()) {
                    elapse(kNsPerMs);
                } else {
                    idle();
                }
            }
        }
        const std::optional<Nanos> match = device->predictPortMatch(port, mask, value, now_);
        if (!match || *match <= now_) continue;
        // Skip the polls that would all have failed, keeping to the one-read-per-access grid.
        const Nanos polls = (*match - now_ + kPortAccessNs - 1) / kPortAccessNs;
        runUntil(now_ + polls * kPortAccessNs);
    }
}

void Machine::interrupt(uint8_t vectorNumber, Regs& regs) {
    callFar(vector(vectorNumber), regs);
}

void Machine::callFar(FarPtr target, Regs& regs) {
    const auto it = code_.find(target.linear());
    if (it == code_.end()) return;  // no code there: behaves like a bare IRET
    // Copy the routine: it may replace itself in the table while it runs.
    const Routine routine = it->second;
    if (routine.callCost > 0) advance(now_ + routine.callCost);
    routine.handler(regs);
}

FarPtr Machine::nextCodeAddress(uint16_t segment) {
    uint16_t& next = nextCodeOffset_.try_emplace(segment, uint16_t{0x0100}).first->second;
    const FarPtr at{segment, next};
    next = static_cast<uint16_t>(next + 0x10);
    return at;
}

FarPtr Machine::installCode(uint16_t segment, InterruptHandler handler) {
    const FarPtr at = nextCodeAddress(segment);
    code_[at.linear()] = Routine{std::move(handler), 0};
    return at;
}

void Machine::removeCode(uint16_t segment) {
    const uint32_t base = uint32_t{segment} << 4;
    std::erase_if(code_, [base](const auto& entry) {
        return entry.first >= base && entry.first - base < 0x10000u;
    });
    nextCodeOffset_.erase(segment);
}

void Machine::installCodeAt(FarPtr at, InterruptHandler handler) {
    code_[at.linear()] = Routine{std::move(handler), kServiceCallNs};
}

FarPtr Machine::installServiceCode(uint16_t segment, InterruptHandler handler) {
    const FarPtr at = nextCodeAddress(segment);
    code_[at.linear()] = Routine{std::move(handler), kServiceCallNs};
    return at;
}

void Machine::frameCompleted(Nanos nextFrameTime) {
    ++framesCompleted_;
    if (frameSink_ && frameSink_->wantsFrame(now_, nextFrameTime)) {
        display_->render(*frame_);
        frame_->number = framesCompleted_;
        frame_->timeNs = now_;
        frameSink_->present(*frame_);
    }
    if (input_) input_->poll(*this);
}

void Machine::displayTouched() {
    if (displayTouched_) return;
    displayTouched_ = true;
    if (frameSink_) frameSink_->displayTouched();
}

}  // namespace pc
