#pragma once
// The IBM Color Graphics Adapter with its colour monitor: a 6845 CRT controller, 16 KiB of
// memory at B8000h, a mode control and a colour select register, and a status port. Its video
// BIOS lives in cga_bios.cpp.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/memory.h"
#include "video/mc6845.h"
#include "video/video_card.h"

namespace pc {

class Machine;
class VideoBios;

class Cga : public VideoCard, public MemoryDevice {
  public:
    static constexpr uint32_t kMemoryBytes = 16 * 1024;
    static constexpr uint32_t kMemoryBegin = 0xB8000;
    static constexpr uint32_t kMemoryEnd = 0xC0000;  // the 16 KiB repeat across 32 KiB
    static constexpr uint16_t kCrtcIndexPort = 0x3D4;
    static constexpr uint16_t kCrtcDataPort = 0x3D5;
    static constexpr uint16_t kModeControlPort = 0x3D8;
    static constexpr uint16_t kColourSelectPort = 0x3D9;
    static constexpr uint16_t kStatusPort = 0x3DA;
    static constexpr int64_t kDotClockHz = 14'318'180;

    // Mode control (3D8h).
    static constexpr uint8_t kModeHighResText = 0x01;  // 80 columns: 8 dots a character clock
    static constexpr uint8_t kModeGraphics = 0x02;
    static constexpr uint8_t kModeMonoBurst = 0x04;  // third 320-dot palette on an RGB monitor
    static constexpr uint8_t kModeVideoEnable = 0x08;
    static constexpr uint8_t kModeHighResGraphics = 0x10;  // 640 dots, one bit a pixel
    static constexpr uint8_t kModeBlink = 0x20;
    // Colour select (3D9h).
    static constexpr uint8_t kColourSelectIntensity = 0x10;  // 320-dot palettes in bright colours
    static constexpr uint8_t kColourSelectPalette =
        0x20;  // cyan/magenta/white, not green/red/brown

    explicit Cga(Machine& machine);
    ~Cga() override;

    // DisplayAdapter
    void powerOn() override;
    void render(Frame& frame) override;
    uint8_t peekMemory(uint32_t linear) override;
    std::vector<uint8_t> vramDump() override { return vram_; }
    std::optional<TextSnapshot> textSnapshot() override;

    // PortDevice
    uint8_t portRead(uint16_t port) override;
    void portWrite(uint16_t port, uint8_t value) override;
    std::optional<Nanos> predictPortMatch(uint16_t port, uint8_t mask, uint8_t value,
                                          Nanos from) override;

    // MemoryDevice
    uint8_t memRead(uint32_t linear) override;
    void memWrite(uint32_t linear, uint8_t value) override;

    // ---- For the video BIOS ------------------------------------------------------------
    // Fills video memory with a repeated little-endian word.
    void clearMemory(uint16_t word);
    bool graphicsMode() const { return modeControl_ & kModeGraphics; }
    uint8_t& memoryAt(uint32_t offset) { return vram_[offset & (kMemoryBytes - 1)]; }

  private:
    void timingChanged();
    void retraceStarted() override;
    void renderText(Frame& frame);
    void renderGraphics(Frame& frame);

    std::vector<uint8_t> vram_;
    Mc6845 crtc_;
    uint8_t modeControl_ = 0;
    uint8_t colourSelect_ = 0;
    uint16_t latchedStart_ = 0;
    std::unique_ptr<VideoBios> bios_;
};

// Installs interrupt 10h at the system ROM's video entry, sets the equipment word and the
// start-up mode 03h. The card keeps the returned BIOS.
std::unique_ptr<VideoBios> installCgaBios(Machine& machine, Cga& cga);

// The 16 colours of the RGBI monitor: components 00h or AAh, 55h more with intensity, and
// dark yellow turned brown by halving its green.
Rgb rgbiColour(int colour);

}  // namespace pc
