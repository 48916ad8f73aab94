#pragma once
// The IBM Color Graphics Adapter with its colour monitor: a 6845 CRT controller, 16 KiB of
// memory at B8000h, a mode control and a colour select register, and a status port. Its video
// BIOS lives in cga_bios.cpp.

#include <cstdint>
#include <memory>

#include "video/mc6845_card.h"

namespace pc {

class Machine;
class VideoBios;

class Cga : public Mc6845Card {
  public:
    static constexpr uint32_t kMemoryBytes = 16 * 1024;
    static constexpr uint32_t kMemoryBegin = 0xB8000;
    static constexpr uint32_t kMemoryEnd = 0xC0000;  // the 16 KiB repeat across 32 KiB
    static constexpr uint16_t kFirstPort = 0x3D0;    // to 3DFh
    static constexpr uint16_t kColourSelectPort = 0x3D9;
    static constexpr int64_t kDotClockHz = 14'318'180;

    // Mode control (3D8h), besides video enable and blink.
    static constexpr uint8_t kModeHighResText = 0x01;  // 80 columns: 8 dots a character clock
    static constexpr uint8_t kModeGraphics = 0x02;
    static constexpr uint8_t kModeMonoBurst = 0x04;  // third 320-dot palette on an RGB monitor
    static constexpr uint8_t kModeHighResGraphics = 0x10;  // 640 dots, one bit a pixel
    // Colour select (3D9h).
    static constexpr uint8_t kColourSelectIntensity = 0x10;  // 320-dot palettes in bright colours
    static constexpr uint8_t kColourSelectPalette =
        0x20;  // cyan/magenta/white, not green/red/brown

    explicit Cga(Machine& machine);
    ~Cga() override;

    // DisplayAdapter
    void powerOn() override;

    // ---- For the video BIOS ------------------------------------------------------------
    bool graphicsShown() const override { return modeControl() & kModeGraphics; }
    uint8_t& memoryAt(uint32_t offset) { return vram_[offset & (kMemoryBytes - 1)]; }

  private:
    CharacterClock characterClock() const override;
    int64_t offsetOf(uint32_t linear) const override;
    uint8_t statusRead() override;
    std::optional<Nanos> predictStatus(uint8_t mask, uint8_t value, Nanos from) override;
    void otherPortWrite(uint16_t port, uint8_t value) override;
    void fillPalette(Frame& frame) const override;
    void renderGraphics(Frame& frame) override;
    CellLook cellLook(uint8_t attribute, bool blinkEnabled) const override;
    Rgb attributeColour(int colour) const override;

    uint8_t colourSelect_ = 0;
    std::unique_ptr<VideoBios> bios_;
};

// Installs interrupt 10h at the system ROM's video entry, sets the equipment word and the
// start-up mode 03h. The card keeps the returned BIOS.
std::unique_ptr<VideoBios> installCgaBios(Machine& machine, Cga& cga);

// The 16 colours of the RGBI monitor: components 00h or AAh, 55h more with intensity, and
// dark yellow turned brown by halving its green.
Rgb rgbiColour(int colour);

}  // namespace pc
