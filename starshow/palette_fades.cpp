/*
 * Drives the DAC two ways. The retrace-paced passes read all 768 components through the ports into
 * a host buffer, step them and write them back. The white jump and the fade-down fill tables in
 * DOS-allocated memory, allocated once in the constructor, and hand them to the video BIOS block
 * write; the fade-down starts from a BIOS read of every entry.
 */
#include "starshow/palette_fades.h"

#include <algorithm>

#include "core/machine.h"
#include "dos/dos.h"
#include "starshow/pc_services.h"
#include "video/vga_registers.h"

namespace starshow {

namespace {

using pc::vga::kDacDataPort;
using pc::vga::kDacReadIndexPort;
using pc::vga::kDacWriteIndexPort;
constexpr uint8_t kWhiteComponent = 255;  // the DAC keeps the low six bits: 63
constexpr int kRed = 0;
constexpr int kGreen = 1;
constexpr int kBlue = 2;
// The order in which fadeDownToPalette visits the components of an entry.
constexpr std::array<int, 3> kFadeComponentOrder = {kRed, kBlue, kGreen};

pc::FarPtr at(pc::FarPtr table, uint16_t index) {
    return pc::FarPtr{table.segment, static_cast<uint16_t>(table.offset + index)};
}

}  // namespace

PaletteFades::PaletteFades(pc::Machine& machine)
    : machine_(machine),
      whiteTable_(machine.dos().allocate(kDacBytes)),
      currentTable_(machine.dos().allocate(kDacBytes)) {}

void PaletteFades::fadeOutDac() {
    retracePacedPasses(Step::Down);
}

void PaletteFades::flashOutDac() {
    retracePacedPasses(Step::Up);
}

void PaletteFades::retracePacedPasses(Step step) {
    for (int pass = 0; pass < kFadePasses; ++pass) {
        waitForRetraceEnd(machine_);
        // From index 0, 768 successive data-port reads walk every entry's red, green and blue in
        // turn.
        machine_.out8(kDacReadIndexPort, 0);
        for (uint8_t& component : dacWorkBuffer_) component = machine_.in8(kDacDataPort);
        for (uint8_t& component : dacWorkBuffer_) {
            // Zero components stay put, so a fade-down stops at 0 rather than wrapping to 255.
            if (component == 0) continue;
            // Upwards there is no bound: 63 becomes 64, which the DAC holds as 0.
            component = static_cast<uint8_t>(step == Step::Down ? component - 1 : component + 1);
        }
        waitForRetraceEnd(machine_);
        machine_.out8(kDacWriteIndexPort, 0);
        for (const uint8_t component : dacWorkBuffer_) machine_.out8(kDacDataPort, component);
    }
}

void PaletteFades::setAllWhite() {
    pc::Memory& memory = machine_.memory();
    for (uint16_t i = 0; i < kDacBytes; ++i) memory.write8(at(whiteTable_, i), kWhiteComponent);
    writeDacBios(whiteTable_);
}

void PaletteFades::fadeDownToPalette(std::span<const uint8_t, kDacBytes> target, uint8_t pauseMs) {
    std::array<uint8_t, kDacBytes> targetCopy;
    std::copy(target.begin(), target.end(), targetCopy.begin());
    // Starts from the DAC as the BIOS reports it, not from whatever the table held before.
    readDacBios(currentTable_);
    pc::Memory& memory = machine_.memory();
    for (int pass = 0; pass < kFadePasses; ++pass) {
        for (uint16_t entry = 0; entry < kDacEntries; ++entry) {
            for (const int component : kFadeComponentOrder) {
                const auto index = static_cast<uint16_t>(entry * 3 + component);
                const uint8_t current = memory.read8(at(currentTable_, index));
                // Only components above their target move, one per pass: current 40 with target 10
                // reaches 10 after pass 30 and is not lowered again.
                if (current > targetCopy[index]) {
                    memory.write8(at(currentTable_, index), static_cast<uint8_t>(current - 1));
                }
            }
        }
        // The whole table goes out once per pass, then the pause; starshow's pauseMs of 5 over 64
        // passes adds 320 ms.
        writeDacBios(currentTable_);
        delayMs(machine_, pauseMs);
    }
}

void PaletteFades::readDacBios(pc::FarPtr table) {
    pc::Memory& memory = machine_.memory();
    for (uint16_t entry = 0; entry < kDacEntries; ++entry) {
        pc::Regs r;
        // AX=1015h reads the one DAC register chosen by BX and returns red, green and blue in DH,
        // CH and CL.
        r.ax = 0x1015;
        r.bx = entry;
        machine_.interrupt(0x10, r);
        const auto base = static_cast<uint16_t>(entry * 3);
        memory.write8(at(table, base + kRed), r.dh());
        memory.write8(at(table, base + kGreen), r.ch());
        memory.write8(at(table, base + kBlue), r.cl());
    }
}

void PaletteFades::writeDacBios(pc::FarPtr table) {
    pc::Regs r;
    // AX=1012h writes CX registers starting at BX from the table at ES:DX.
    r.ax = 0x1012;
    r.bx = 0;
    r.cx = kDacEntries;
    r.es = table.segment;
    r.dx = table.offset;
    machine_.interrupt(0x10, r);
}

}  // namespace starshow
