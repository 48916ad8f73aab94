#include "devices/pic.h"

#include "core/machine.h"
#include "devices/keyboard.h"

namespace pc {

namespace {
// Operation command word 2 and 3 fields (writes to the command port with bit 4 clear).
constexpr uint8_t kIcw1Flag = 0x10;
constexpr uint8_t kOcw3Flag = 0x08;
constexpr uint8_t kOcw2EoiFlag = 0x20;
constexpr uint8_t kOcw2SpecificFlag = 0x40;
constexpr uint8_t kOcw3ReadRegister = 0x02;
constexpr uint8_t kOcw3ReadInService = 0x01;
}  // namespace

std::optional<int> Pic::pendingLine() const {
    const uint8_t candidates = requested_ & static_cast<uint8_t>(~mask_);
    for (int line = 0; line < 8; ++line) {
        if (inService(line)) return std::nullopt;  // blocks itself and everything below it
        if ((candidates >> line) & 1u) return line;
    }
    return std::nullopt;
}

uint8_t Pic::acknowledge(int line) {
    requested_ &= static_cast<uint8_t>(~(1u << line));
    inService_ |= static_cast<uint8_t>(1u << line);
    return static_cast<uint8_t>(vectorBase_ + line);
}

void Pic::endOfInterrupt(int line) {
    if (line < 0) return;
    inService_ &= static_cast<uint8_t>(~(1u << line));
    if (line == Keyboard::kIrq) machine_.keyboard().interruptServed();
}

uint8_t Pic::portRead(uint16_t port) {
    if (port == kDataPort) return mask_;
    return readInService_ ? inService_ : requested_;
}

void Pic::portWrite(uint16_t port, uint8_t value) {
    if (port == kDataPort) {
        if (initStep_ == 2) {
            vectorBase_ = value & 0xF8;
            initStep_ = 3;
        } else if (initStep_ == 3) {
            initStep_ = expectIcw4_ ? 4 : 0;
        } else if (initStep_ == 4) {
            initStep_ = 0;
        } else {
            mask_ = value;
        }
        return;
    }
    if (value & kIcw1Flag) {  // start of initialisation
        inService_ = requested_ = mask_ = 0;
        expectIcw4_ = value & 0x01;
        initStep_ = 2;
        return;
    }
    if (value & kOcw3Flag) {
        if (value & kOcw3ReadRegister) readInService_ = value & kOcw3ReadInService;
        return;
    }
    if (value & kOcw2EoiFlag) {
        if (value & kOcw2SpecificFlag) {
            endOfInterrupt(value & 0x07);
        } else {
            int highest = -1;
            for (int line = 0; line < 8; ++line) {
                if (inService(line)) {
                    highest = line;
                    break;
                }
            }
            endOfInterrupt(highest);
        }
    }
}

}  // namespace pc
