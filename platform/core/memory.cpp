#include "core/memory.h"

#include <cassert>

namespace pc {

Memory::Memory() : ram_(kSize, 0) {
    mapRam(0, kSize);
}

void Memory::mapRam(uint32_t begin, uint32_t end) {
    for (uint32_t a = begin; a < end; a += kPageSize) {
        pages_[a >> kPageShift] = Page{ram_.data() + a, nullptr, false};
    }
}

void Memory::mapDirect(uint32_t begin, uint32_t end, uint8_t* backing) {
    assert(begin % kPageSize == 0 && end % kPageSize == 0);
    for (uint32_t a = begin; a < end; a += kPageSize) {
        pages_[a >> kPageShift] = Page{backing + (a - begin), nullptr, false};
    }
}

void Memory::mapDevice(uint32_t begin, uint32_t end, MemoryDevice* device) {
    assert(begin % kPageSize == 0 && end % kPageSize == 0);
    for (uint32_t a = begin; a < end; a += kPageSize) {
        pages_[a >> kPageShift] = Page{nullptr, device, false};
    }
}

void Memory::setReadOnly(uint32_t begin, uint32_t end, bool readOnly) {
    for (uint32_t a = begin; a < end; a += kPageSize) pages_[a >> kPageShift].readOnly = readOnly;
}

uint16_t Memory::read16(FarPtr p) {
    const uint8_t lo = read8(p);
    const uint8_t hi = read8(FarPtr{p.segment, static_cast<uint16_t>(p.offset + 1)});
    return static_cast<uint16_t>(lo | (hi << 8));
}

void Memory::write16(FarPtr p, uint16_t v) {
    write8(p, static_cast<uint8_t>(v));
    write8(FarPtr{p.segment, static_cast<uint16_t>(p.offset + 1)}, static_cast<uint8_t>(v >> 8));
}

void Memory::readBlock(FarPtr src, std::span<uint8_t> out) {
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = read8(FarPtr{src.segment, static_cast<uint16_t>(src.offset + i)});
    }
}

std::vector<uint8_t> Memory::readBlock(FarPtr src, size_t count) {
    std::vector<uint8_t> out(count);
    readBlock(src, out);
    return out;
}

}  // namespace pc
