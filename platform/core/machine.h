#pragma once
// The virtual PC: one object owning the clock, memory, ports, interrupt machinery and all
// devices, with the BIOS and DOS services installed in its vector table. A program runs on it
// by calling its operations; virtual time passes only through those operations (port
// accesses, BIOS and DOS calls, waits, idle), so a headless run is deterministic and as fast
// as the host allows.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "core/event_queue.h"
#include "core/memory.h"
#include "core/port_bus.h"
#include "core/regs.h"
#include "core/types.h"
#include "video/adapter_kind.h"

namespace pc {

class FrameSink;
class InputSource;
class Pic;
class Pit;
class Keyboard;
class DisplayAdapter;
class Bios;
class Dos;
struct Frame;

using InterruptHandler = std::function<void(Regs&)>;

// Thrown by the DOS terminate call: unwinds the program from any depth to the launcher.
struct ProgramExit {
    uint8_t code;
};
// Thrown when virtual time reaches the run's deadline (--stop-after).
struct RunStopped {};

struct MachineConfig {
    AdapterKind adapter = AdapterKind::Vga;
};

class Machine {
  public:
    // Each port access takes about one ISA bus cycle.
    static constexpr Nanos kPortAccessNs = 1 * kNsPerUs;
    // Every call of a BIOS or DOS routine takes this long for the routine's own instructions
    // (entry, register saves, dispatch, return), on top of the work it does.
    static constexpr Nanos kServiceCallNs = 5 * kNsPerUs;

    explicit Machine(const MachineConfig& config = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // ---- Time -------------------------------------------------------------------------
    Nanos now() const { return now_; }
    // Work that keeps the CPU busy for `ns`: events and interrupts due meanwhile happen.
    void elapse(Nanos ns) { runUntil(now_ + ns); }
    void runUntil(Nanos t);
    // HLT: sleep until the next event has happened (and any interrupt it raised was served).
    void idle();
    EventQueue& events() { return events_; }
    // Counts the times the clock was moved on, leaving out the fixed cost of BIOS and DOS
    // calls: two equal readings mean that nothing but such calls ran in between.
    uint64_t clockMoves() const { return clockMoves_; }
    // Virtual time at which the run ends with RunStopped; negative for none.
    void setDeadline(Nanos t) { deadline_ = t; }

    // ---- CPU --------------------------------------------------------------------------
    void cli() { interruptsEnabled_ = false; }
    void sti();
    bool interruptsEnabled() const { return interruptsEnabled_; }
    void setInterruptsEnabled(bool on);

    uint8_t in8(uint16_t port);
    void out8(uint16_t port, uint8_t value);
    // A word OUT to an index/data pair: low byte to `port`, high byte to `port + 1`.
    void out16(uint16_t port, uint16_t value);
    // Equivalent to `while ((in8(port) & mask) != value) {}`, without spinning the host when
    // the device can predict its status bits.
    void waitPort(uint16_t port, uint8_t mask, uint8_t value);

    // INT n: calls whatever the vector table holds for n.
    void interrupt(uint8_t vector, Regs& regs);
    void interrupt(uint8_t vector) {
        Regs r;
        interrupt(vector, r);
    }
    // A far call or jump to code at `target` (used to chain to a saved vector).
    void callFar(FarPtr target, Regs& regs);
    // Makes `handler` callable at a new address inside `segment` and returns that address.
    FarPtr installCode(uint16_t segment, InterruptHandler handler);
    // Makes a BIOS routine callable at exactly `at` (the BIOS's fixed entry points); every
    // call takes kServiceCallNs before the routine runs.
    void installCodeAt(FarPtr at, InterruptHandler handler);
    // Makes a DOS routine callable at a new address inside `segment`; every call takes
    // kServiceCallNs before the routine runs.
    FarPtr installServiceCode(uint16_t segment, InterruptHandler handler);
    // Forgets every routine installed in `segment` with installCode, and starts handing out
    // its addresses afresh: the memory of a program that has ended.
    void removeCode(uint16_t segment);
    // Direct access to the vector table in low memory.
    FarPtr vector(uint8_t n) { return memory_.readFarPtr(n * 4u); }
    void setVector(uint8_t n, FarPtr p) { memory_.writeFarPtr(n * 4u, p); }

    // Raised by a device: the interrupt controller takes it from here.
    void raiseIrq(int line);

    // ---- Components -------------------------------------------------------------------
    Memory& memory() { return memory_; }
    PortBus& ports() { return ports_; }
    Pic& pic() { return *pic_; }
    Pit& pit() { return *pit_; }
    Keyboard& keyboard() { return *keyboard_; }
    DisplayAdapter& display() { return *display_; }
    AdapterKind adapterKind() const { return adapterKind_; }
    Bios& bios() { return *bios_; }
    Dos& dos() { return *dos_; }

    // ---- Host side --------------------------------------------------------------------
    void setFrameSink(FrameSink* sink) { frameSink_ = sink; }
    void setInputSource(InputSource* input) { input_ = input; }
    // Called by the display adapter at the end of every vertical retrace.
    void frameCompleted(Nanos nextFrameTime);
    // Called by the display adapter when a program first touches it.
    void displayTouched();
    uint64_t framesCompleted() const { return framesCompleted_; }

  private:
    struct Routine {
        InterruptHandler handler;
        Nanos callCost = 0;
    };

    FarPtr nextCodeAddress(uint16_t segment);
    // Moves the clock to `t`, serving the events due meanwhile.
    void advance(Nanos t);
    void deliverInterrupts();

    Nanos now_ = 0;
    Nanos deadline_ = -1;
    uint64_t clockMoves_ = 0;
    bool interruptsEnabled_ = true;
    EventQueue events_;
    Memory memory_;
    PortBus ports_;
    std::unordered_map<uint32_t, Routine> code_;
    std::unordered_map<uint16_t, uint16_t> nextCodeOffset_;

    std::unique_ptr<Pic> pic_;
    std::unique_ptr<Pit> pit_;
    std::unique_ptr<Keyboard> keyboard_;
    AdapterKind adapterKind_;
    std::unique_ptr<DisplayAdapter> display_;
    std::unique_ptr<Bios> bios_;
    std::unique_ptr<Dos> dos_;

    FrameSink* frameSink_ = nullptr;
    InputSource* input_ = nullptr;
    std::unique_ptr<Frame> frame_;
    uint64_t framesCompleted_ = 0;
    bool displayTouched_ = false;
};

}  // namespace pc
