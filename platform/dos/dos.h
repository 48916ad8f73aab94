#pragma once
// DOS as the programs meet it: interrupt 21h (console output, vectors, version, the program
// prefix, terminate), 20h, and the idle interrupt 28h. It also lays out a process: the
// program segment prefix with its command tail, and the memory the program image lives in.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/regs.h"
#include "core/types.h"

namespace pc {

class Machine;

class Dos {
  public:
    static constexpr uint16_t kKernelSegment = 0x0070;
    static constexpr uint16_t kPspSegment = 0x0A00;
    static constexpr uint16_t kMemoryTopSegment = 0xA000;
    static constexpr size_t kMaxCommandTail = 126;
    // The longest "$"-terminated string function 09h will write: a segment's worth.
    static constexpr size_t kMaxPrintLength = 0x10000;

    explicit Dos(Machine& machine);

    // Creates the program's prefix with the command tail (at most 126 characters; longer
    // tails are cut, as COMMAND.COM would). Call before the program starts.
    void createProcess(std::string_view commandTail);
    // The program has ended: its memory is free again for the next one. A vector it left
    // pointing into its own code gets back the value it had when the program started, so
    // that no interrupt ever runs code that is gone (DOS itself does this only for 22h-24h;
    // a real PC would crash at the next such interrupt).
    void endProcess();
    uint16_t pspSegment() const { return kPspSegment; }
    // Places bytes in the program's memory (after the prefix), paragraph aligned, and
    // returns where they are: the program image's data blocks live there.
    FarPtr load(std::span<const uint8_t> bytes);
    // Reserves zeroed memory in the program's area.
    FarPtr allocate(size_t bytes);
    // Makes a routine of the program callable at an address in the program's code.
    FarPtr installCode(std::function<void(Regs&)> routine);
    // Writes text through the console as DOS function 02h would.
    void writeConsole(std::string_view text);

  private:
    void service(Regs& r);
    void idleCall();
    void printString(FarPtr at);

    Machine& machine_;
    uint16_t nextFreeSegment_ = kPspSegment + 0x10;
    std::array<FarPtr, 256> vectorsAtStart_{};
};

}  // namespace pc
