#include "dos/dos.h"

#include <stdexcept>

#include "core/machine.h"

namespace pc {

namespace {
constexpr uint8_t kTerminate = 0x20;
constexpr uint8_t kDosServices = 0x21;
constexpr uint8_t kIdle = 0x28;
constexpr uint16_t kTailLengthOffset = 0x80;
constexpr uint16_t kTailTextOffset = 0x81;
constexpr char kStringEnd = '$';
}  // namespace

Dos::Dos(Machine& machine) : machine_(machine) {
    const FarPtr services =
        machine.installServiceCode(kKernelSegment, [this](Regs& r) { service(r); });
    const FarPtr terminate =
        machine.installServiceCode(kKernelSegment, [](Regs&) { throw ProgramExit{0}; });
    const FarPtr idle = machine.installServiceCode(kKernelSegment, [this](Regs&) { idleCall(); });
    machine.setVector(kDosServices, services);
    machine.setVector(kTerminate, terminate);
    machine.setVector(kIdle, idle);
}

void Dos::createProcess(std::string_view commandTail) {
    for (int n = 0; n < 256; ++n) vectorsAtStart_[n] = machine_.vector(static_cast<uint8_t>(n));
    Memory& m = machine_.memory();
    const uint32_t psp = uint32_t{kPspSegment} << 4;
    for (uint32_t i = 0; i < 0x100; ++i) m.write8(psp + i, 0);
    m.write8(psp, 0xCD);  // INT 20h, where a program that returns to offset 0 ends
    m.write8(psp + 1, 0x20);
    m.write16(psp + 2, kMemoryTopSegment);
    const size_t length = std::min(commandTail.size(), kMaxCommandTail);
    m.write8(psp + kTailLengthOffset, static_cast<uint8_t>(length));
    for (size_t i = 0; i < length; ++i) {
        m.write8(psp + kTailTextOffset + static_cast<uint32_t>(i),
                 static_cast<uint8_t>(commandTail[i]));
    }
    m.write8(psp + kTailTextOffset + static_cast<uint32_t>(length), 0x0D);
}

void Dos::endProcess() {
    for (int n = 0; n < 256; ++n) {
        const auto vector = static_cast<uint8_t>(n);
        if (machine_.vector(vector).segment == kPspSegment) {
            machine_.setVector(vector, vectorsAtStart_[n]);
        }
    }
    machine_.removeCode(kPspSegment);
    nextFreeSegment_ = kPspSegment + 0x10;
}

FarPtr Dos::allocate(size_t bytes) {
    const size_t paragraphs = (bytes + 15) / 16;
    if (nextFreeSegment_ + paragraphs > kMemoryTopSegment) {
        throw std::runtime_error("program image does not fit in conventional memory");
    }
    const FarPtr at{nextFreeSegment_, 0};
    nextFreeSegment_ = static_cast<uint16_t>(nextFreeSegment_ + paragraphs);
    for (size_t i = 0; i < bytes; ++i)
        machine_.memory().write8(at.linear() + static_cast<uint32_t>(i), 0);
    return at;
}

FarPtr Dos::load(std::span<const uint8_t> bytes) {
    const FarPtr at = allocate(bytes.size());
    uint8_t* ram = machine_.memory().ram();
    std::copy(bytes.begin(), bytes.end(), ram + at.linear());
    return at;
}

FarPtr Dos::installCode(std::function<void(Regs&)> routine) {
    return machine_.installCode(kPspSegment, std::move(routine));
}

void Dos::writeConsole(std::string_view text) {
    for (char c : text) {
        Regs r;
        r.setAh(0x0E);
        r.setAl(static_cast<uint8_t>(c));
        machine_.interrupt(0x10, r);
    }
}

void Dos::printString(FarPtr at) {
    Memory& m = machine_.memory();
    for (size_t i = 0; i < kMaxPrintLength; ++i) {
        const uint8_t c = m.read8(FarPtr{at.segment, static_cast<uint16_t>(at.offset + i)});
        if (c == kStringEnd) return;
        writeConsole(std::string_view(reinterpret_cast<const char*>(&c), 1));
    }
}

void Dos::idleCall() {
    // The program has nothing to do until something happens: let the clock run on to the
    // next event, as HLT would, with interrupts served.
    const bool savedInterrupts = machine_.interruptsEnabled();
    machine_.sti();
    machine_.idle();
    machine_.setInterruptsEnabled(savedInterrupts);
}

void Dos::service(Regs& r) {
    switch (r.ah()) {
        case 0x02: {
            const char c = static_cast<char>(r.dl());
            writeConsole(std::string_view(&c, 1));
            r.setAl(r.dl());
            break;
        }
        case 0x09:
            printString(FarPtr{r.ds, r.dx});
            r.setAl(kStringEnd);
            break;
        case 0x0B: {  // input status
            Regs k;
            k.setAh(0x01);
            machine_.interrupt(0x16, k);
            r.setAl(k.zero ? 0x00 : 0xFF);
            break;
        }
        case 0x19:
            r.setAl(2);  // drive C:
            break;
        case 0x25:
            machine_.setVector(r.al(), FarPtr{r.ds, r.dx});
            break;
        case 0x30:
            r.ax = 0x1606;  // DOS 6.22
            r.bx = 0;
            r.cx = 0;
            break;
        case 0x35: {
            const FarPtr v = machine_.vector(r.al());
            r.es = v.segment;
            r.bx = v.offset;
            break;
        }
        case 0x4C:
            throw ProgramExit{r.al()};
        case 0x62:
            r.bx = kPspSegment;
            break;
        default:
            r.carry = true;
            r.ax = 0x0001;  // invalid function
            break;
    }
}

}  // namespace pc
