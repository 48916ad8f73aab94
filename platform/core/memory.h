#pragma once
// The real-mode address space: 1 MiB, split into 4 KiB pages. A page is either plain storage
// (conventional RAM, ROM images, or a device's own buffer that it exposes for direct access)
// or belongs to a device that decodes every access itself (video memory in planar modes).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/types.h"

namespace pc {

class MemoryDevice {
  public:
    virtual ~MemoryDevice() = default;
    virtual uint8_t memRead(uint32_t linear) = 0;
    virtual void memWrite(uint32_t linear, uint8_t value) = 0;
};

class Memory {
  public:
    static constexpr uint32_t kSize = 0x100000;
    static constexpr uint32_t kPageShift = 12;
    static constexpr uint32_t kPageSize = 1u << kPageShift;
    static constexpr uint32_t kPages = kSize / kPageSize;

    Memory();

    // Conventional RAM and ROM live in this array; everything else maps over parts of it.
    uint8_t* ram() { return ram_.data(); }

    // Maps [begin, end) to the machine's own storage (the default for every page).
    void mapRam(uint32_t begin, uint32_t end);
    // Maps [begin, end) straight onto a device's buffer: byte i of the range is backing[i].
    void mapDirect(uint32_t begin, uint32_t end, uint8_t* backing);
    // Maps [begin, end) to a device that decodes each access.
    void mapDevice(uint32_t begin, uint32_t end, MemoryDevice* device);
    // Leaves [begin, end) to nothing at all: reads see the floating bus (FFh), writes vanish.
    void mapOpenBus(uint32_t begin, uint32_t end) { mapDevice(begin, end, &openBus_); }
    // Marks [begin, end) read-only (ROM): writes are ignored.
    void setReadOnly(uint32_t begin, uint32_t end, bool readOnly);

    uint8_t read8(uint32_t linear) {
        linear &= kSize - 1;
        const Page& p = pages_[linear >> kPageShift];
        if (p.direct) return p.direct[linear & (kPageSize - 1)];
        return p.device->memRead(linear);
    }
    void write8(uint32_t linear, uint8_t value) {
        linear &= kSize - 1;
        Page& p = pages_[linear >> kPageShift];
        if (p.readOnly) return;
        if (p.direct) {
            p.direct[linear & (kPageSize - 1)] = value;
            return;
        }
        p.device->memWrite(linear, value);
    }
    uint16_t read16(uint32_t linear) {
        return static_cast<uint16_t>(read8(linear) | (read8(linear + 1) << 8));
    }
    void write16(uint32_t linear, uint16_t value) {
        write8(linear, static_cast<uint8_t>(value));
        write8(linear + 1, static_cast<uint8_t>(value >> 8));
    }
    uint32_t read32(uint32_t linear) {
        return read16(linear) | (uint32_t{read16(linear + 2)} << 16);
    }
    void write32(uint32_t linear, uint32_t value) {
        write16(linear, static_cast<uint16_t>(value));
        write16(linear + 2, static_cast<uint16_t>(value >> 16));
    }

    // Segment:offset forms. The offset wraps within its 64 KiB segment, as on the CPU.
    uint8_t read8(FarPtr p) { return read8(p.linear()); }
    void write8(FarPtr p, uint8_t v) { write8(p.linear(), v); }
    uint16_t read16(FarPtr p);
    void write16(FarPtr p, uint16_t v);
    FarPtr readFarPtr(uint32_t linear) { return FarPtr{read16(linear + 2), read16(linear)}; }
    void writeFarPtr(uint32_t linear, FarPtr p) {
        write16(linear, p.offset);
        write16(linear + 2, p.segment);
    }

    // Reads a block byte by byte through the normal decode, the offset wrapping in its segment.
    void readBlock(FarPtr src, std::span<uint8_t> out);
    std::vector<uint8_t> readBlock(FarPtr src, size_t count);

  private:
    struct OpenBus : MemoryDevice {
        uint8_t memRead(uint32_t) override { return 0xFF; }
        void memWrite(uint32_t, uint8_t) override {}
    };
    struct Page {
        uint8_t* direct = nullptr;
        MemoryDevice* device = nullptr;
        bool readOnly = false;
    };
    std::vector<uint8_t> ram_;
    std::array<Page, kPages> pages_{};
    OpenBus openBus_;
};

}  // namespace pc
