#pragma once
// The bank registers of the super VGA chipsets: which 64 KiB of the card's memory the window
// at A000h shows in the chipset's packed 256-colour mode, and the exact register writes that
// move it. Each chipset answers only its own registers; a plain VGA has none of them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace pc {

enum class SvgaChip { None, Paradise, Ati, Trident, Tseng };

class SvgaChipset {
  public:
    // ATI's extended registers: index at this port, data at the next one. The card's ROM
    // holds the port number at C000h:0010h.
    static constexpr uint16_t kAtiExtendedPort = 0x01CE;
    static constexpr uint8_t kAtiBankRegister = 0xB2;
    // Paradise: graphics controller registers beyond the VGA's.
    static constexpr uint8_t kParadiseBankA = 0x09;  // window base in 4 KiB units
    static constexpr uint8_t kParadiseLock = 0x0F;   // 05h opens the registers above
    static constexpr uint8_t kParadiseUnlocked = 0x05;
    // Trident: sequencer registers beyond the VGA's.
    static constexpr uint8_t kTridentVersion = 0x0B;  // read: new register set; write: old
    static constexpr uint8_t kTridentModeControl1 = 0x0E;
    // Tseng: the key that opens the extended registers, and the segment select register.
    static constexpr uint16_t kTsengHerculesCompatPort = 0x3BF;
    static constexpr uint16_t kTsengModeControlPort = 0x3D8;
    static constexpr uint16_t kTsengSegmentSelectPort = 0x3CD;

    SvgaChipset(SvgaChip chip, uint32_t memoryBytes);

    // The chipset's BIOS mode for 640x480 with 256 colours, or nothing on a plain VGA.
    static std::optional<uint8_t> highResolutionMode(SvgaChip chip);
    // I/O ports the chipset decodes besides the VGA's, as inclusive ranges.
    struct PortRange {
        uint16_t first, last;
    };
    std::span<const PortRange> ownPorts() const;

    // A BIOS mode set: window at the start of memory, extended registers closed.
    void reset();
    // Each returns whether the access belonged to the chipset (otherwise the VGA handles it).
    bool portWrite(uint16_t port, uint8_t value);
    std::optional<uint8_t> portRead(uint16_t port);
    bool graphicsWrite(uint8_t index, uint8_t value);
    std::optional<uint8_t> graphicsRead(uint8_t index);
    bool sequencerWrite(uint8_t index, uint8_t value);
    std::optional<uint8_t> sequencerRead(uint8_t index);

    // Offsets in video memory of the first byte the window shows for reads and for writes.
    // Banks beyond the memory wrap around it, as the card's address lines do.
    uint32_t readBase() const { return readBase_; }
    uint32_t writeBase() const { return writeBase_; }

  private:
    void setBases(uint32_t read, uint32_t write);

    SvgaChip chip_;
    uint32_t memoryBytes_;
    uint32_t readBase_ = 0;
    uint32_t writeBase_ = 0;
    // Paradise
    uint8_t paradiseLock_ = 0;
    uint8_t paradiseBankA_ = 0;
    // ATI
    uint8_t atiIndex_ = 0;
    std::array<uint8_t, 256> atiRegisters_{};
    // Trident
    bool tridentNewMode_ = false;
    uint8_t tridentModeControl1New_ = 0x02;  // bank 0: the register's bit 1 reads inverted
    uint8_t tridentModeControl1Old_ = 0;
    // Tseng
    uint8_t tsengSegment_ = 0;
};

}  // namespace pc
