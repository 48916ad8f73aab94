#pragma once
// The display operations the intro uses, as the program performs them: BIOS mode sets and DAC
// block transfers, DAC register writes through the ports, the retrace wait, and the CRTC's
// start address and line compare.

#include <cstdint>

#include "core/memory.h"
#include "core/types.h"

namespace pc {
class Machine;
}

namespace scroller {

class Screen {
  public:
    static constexpr uint8_t kGraphicsMode = 0x13;
    static constexpr uint8_t kTextMode = 0x03;
    static constexpr uint16_t kGraphicsSegment = 0xA000;
    static constexpr uint16_t kTextSegment = 0xB800;

    explicit Screen(pc::Machine& machine);

    void setMode(uint8_t mode);
    // Returns as a vertical retrace begins: waits while one is in progress, then for the next.
    void waitRetraceStart();
    // All 256 DAC registers from / into a 768-byte table, through the BIOS.
    void writeDac(pc::FarPtr table);
    void readDac(pc::FarPtr table);
    // `byteCount` bytes of red, green, blue to consecutive DAC registers from `first`, through
    // the DAC ports.
    void writeDacRegisters(uint8_t first, pc::FarPtr bytes, uint16_t byteCount);
    void setStartAddress(uint16_t address);
    // Bits 0-7 to the line compare register, bit 8 into the overflow register and bit 9
    // (always 0 here) into the maximum scan line register, the last two read-modify-write.
    void setLineCompare(uint16_t line);

    void writeVideo(uint16_t offset, uint8_t value) {
        memory_.write8(pc::FarPtr{kGraphicsSegment, offset}, value);
    }
    void writeText(uint16_t offset, uint8_t value) {
        memory_.write8(pc::FarPtr{kTextSegment, offset}, value);
    }

  private:
    void writeCrtc(uint8_t index, uint8_t value);
    uint8_t readCrtc(uint8_t index);

    pc::Machine& m_;
    pc::Memory& memory_;
};

}  // namespace scroller
