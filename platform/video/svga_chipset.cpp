#include "video/svga_chipset.h"

namespace pc {

namespace {

constexpr uint32_t kBankBytes = 64 * 1024;
constexpr uint32_t kParadiseGranularityBytes = 4 * 1024;

constexpr SvgaChipset::PortRange kAtiPorts[] = {
    {SvgaChipset::kAtiExtendedPort, SvgaChipset::kAtiExtendedPort + 1}};
constexpr SvgaChipset::PortRange kTsengPorts[] = {
    {SvgaChipset::kTsengHerculesCompatPort, SvgaChipset::kTsengHerculesCompatPort},
    {SvgaChipset::kTsengSegmentSelectPort, SvgaChipset::kTsengSegmentSelectPort},
    {SvgaChipset::kTsengModeControlPort, SvgaChipset::kTsengModeControlPort}};

}  // namespace

SvgaChipset::SvgaChipset(SvgaChip chip, uint32_t memoryBytes)
    : chip_(chip), memoryBytes_(memoryBytes) {
    reset();
}

std::optional<uint8_t> SvgaChipset::highResolutionMode(SvgaChip chip) {
    switch (chip) {
        case SvgaChip::Paradise:
            return 0x5F;
        case SvgaChip::Ati:
            return 0x62;
        case SvgaChip::Trident:
            return 0x5D;
        case SvgaChip::Tseng:
            return 0x2E;
        case SvgaChip::None:
            break;
    }
    return std::nullopt;
}

std::span<const SvgaChipset::PortRange> SvgaChipset::ownPorts() const {
    switch (chip_) {
        case SvgaChip::Ati:
            return kAtiPorts;
        case SvgaChip::Tseng:
            return kTsengPorts;
        default:
            return {};
    }
}

void SvgaChipset::reset() {
    paradiseLock_ = 0;
    paradiseBankA_ = 0;
    atiRegisters_[kAtiBankRegister] = 0;
    tridentNewMode_ = false;
    tridentModeControl1New_ = 0x02;
    tsengSegment_ = 0;
    setBases(0, 0);
}

void SvgaChipset::setBases(uint32_t read, uint32_t write) {
    // Memory sizes are powers of two: higher address lines are simply not connected.
    readBase_ = read & (memoryBytes_ - 1);
    writeBase_ = write & (memoryBytes_ - 1);
}

bool SvgaChipset::portWrite(uint16_t port, uint8_t value) {
    switch (chip_) {
        case SvgaChip::Ati:
            if (port == kAtiExtendedPort) {
                atiIndex_ = value;
            } else if (port == kAtiExtendedPort + 1) {
                atiRegisters_[atiIndex_] = value;
                if (atiIndex_ == kAtiBankRegister) {
                    // Bits 1-4: the 64 KiB bank, for reads and writes alike.
                    const uint32_t bank = (value >> 1) & 0x0F;
                    setBases(bank * kBankBytes, bank * kBankBytes);
                }
            } else {
                return false;
            }
            return true;
        case SvgaChip::Tseng:
            if (port == kTsengHerculesCompatPort || port == kTsengModeControlPort) {
                // The key (03h to 3BFh, A0h to 3D8h) opens extended CRTC and sequencer
                // registers that nothing here uses; the segment select register below
                // answers with or without it, as on the ET4000.
            } else if (port == kTsengSegmentSelectPort) {
                // Bits 0-3: the bank written, bits 4-7: the bank read.
                tsengSegment_ = value;
                setBases(((value >> 4) & 0x0F) * kBankBytes, (value & 0x0F) * kBankBytes);
            } else {
                return false;
            }
            return true;
        default:
            return false;
    }
}

std::optional<uint8_t> SvgaChipset::portRead(uint16_t port) {
    switch (chip_) {
        case SvgaChip::Ati:
            if (port == kAtiExtendedPort) return atiIndex_;
            if (port == kAtiExtendedPort + 1) return atiRegisters_[atiIndex_];
            return std::nullopt;
        case SvgaChip::Tseng:
            if (port == kTsengSegmentSelectPort) return tsengSegment_;
            if (port == kTsengHerculesCompatPort || port == kTsengModeControlPort) return 0xFF;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

bool SvgaChipset::graphicsWrite(uint8_t index, uint8_t value) {
    if (chip_ != SvgaChip::Paradise) return false;
    if (index == kParadiseLock) {
        paradiseLock_ = value;
        return true;
    }
    if ((paradiseLock_ & 0x07) != kParadiseUnlocked) return false;
    if (index == kParadiseBankA) {
        paradiseBankA_ = value;
        const uint32_t base = uint32_t{value} * kParadiseGranularityBytes;
        setBases(base, base);
        return true;
    }
    return false;
}

std::optional<uint8_t> SvgaChipset::graphicsRead(uint8_t index) {
    if (chip_ != SvgaChip::Paradise) return std::nullopt;
    if (index == kParadiseLock) return paradiseLock_;
    if ((paradiseLock_ & 0x07) == kParadiseUnlocked && index == kParadiseBankA)
        return paradiseBankA_;
    return std::nullopt;
}

bool SvgaChipset::sequencerWrite(uint8_t index, uint8_t value) {
    if (chip_ != SvgaChip::Trident) return false;
    if (index == kTridentVersion) {
        tridentNewMode_ = false;  // a write selects the old register set
        return true;
    }
    if (index == kTridentModeControl1) {
        if (!tridentNewMode_) {
            tridentModeControl1Old_ = value;
            return true;
        }
        // In the new register set bits 0-3 select the 64 KiB bank, bit 1 written inverted.
        tridentModeControl1New_ = value;
        const uint32_t bank = (value ^ 0x02) & 0x0F;
        setBases(bank * kBankBytes, bank * kBankBytes);
        return true;
    }
    return false;
}

std::optional<uint8_t> SvgaChipset::sequencerRead(uint8_t index) {
    if (chip_ != SvgaChip::Trident) return std::nullopt;
    if (index == kTridentVersion) {
        tridentNewMode_ = true;  // reading the version selects the new register set
        return 0x04;             // the chip's version number
    }
    if (index == kTridentModeControl1)
        return tridentNewMode_ ? tridentModeControl1New_ : tridentModeControl1Old_;
    return std::nullopt;
}

}  // namespace pc
