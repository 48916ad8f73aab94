#pragma once
// The VGA adapter: sequencer, CRT controller, graphics controller, attribute controller and
// DAC, 256 KiB of video memory in four planes, and the beam that paces it all. The video BIOS
// that drives it lives in vga_bios.cpp; rendering in vga_render.cpp.

#include <array>
#include <cstdint>
#include <vector>

#include "core/memory.h"
#include "core/port_bus.h"
#include "video/crtc_timing.h"
#include "video/dac.h"
#include "video/display_adapter.h"
#include "video/vga_registers.h"

namespace pc {

class Machine;
struct VgaModeTable;

class Vga : public DisplayAdapter, public PortDevice, public MemoryDevice {
  public:
    static constexpr uint32_t kVideoMemoryBytes = 256 * 1024;
    static constexpr uint32_t kWindowBegin = 0xA0000;
    static constexpr uint32_t kWindowEnd = 0xC0000;

    explicit Vga(Machine& machine);

    // DisplayAdapter
    void powerOn() override;
    void render(Frame& frame) override;
    uint8_t peekMemory(uint32_t linear) override;
    uint8_t peekGraphicsMemory(uint16_t offset) override { return vram_[offset]; }
    std::array<uint8_t, 768> dacSnapshot() const override { return dac_.table(); }
    std::optional<TextSnapshot> textSnapshot() override;

    // PortDevice
    uint8_t portRead(uint16_t port) override;
    void portWrite(uint16_t port, uint8_t value) override;
    std::optional<Nanos> predictPortMatch(uint16_t port, uint8_t mask, uint8_t value,
                                          Nanos from) override;

    // MemoryDevice (accesses the memory map cannot pass straight through)
    uint8_t memRead(uint32_t linear) override;
    void memWrite(uint32_t linear, uint8_t value) override;

    // ---- For the video BIOS ------------------------------------------------------------
    // Loads a whole register set (a BIOS mode), clears nothing.
    void loadModeTable(const VgaModeTable& table);
    // Fills every plane of video memory.
    void clearMemory(uint8_t plane0, uint8_t plane1, uint8_t plane2, uint8_t plane3);
    Dac& dac() { return dac_; }
    uint8_t crtc(vga::Crtc r) const { return crtc_[static_cast<int>(r)]; }
    uint8_t attribute(int index) const { return attribute_[index]; }
    bool graphicsMode() const {
        return graphics_[static_cast<int>(vga::Gc::Misc)] & vga::kMiscGraphics;
    }
    // Console output through the BIOS (teletype, cursor, scrolling) is not the program
    // touching the display; the BIOS brackets it with these.
    void beginConsoleAccess() { ++consoleAccess_; }
    void endConsoleAccess() { --consoleAccess_; }
    // Direct plane access for the BIOS and the renderer (plane p, offset o).
    uint8_t& plane(int p, uint32_t offset) { return vram_[(offset & 0xFFFF) * 4 + p]; }
    uint64_t frameCounter() const { return frames_; }
    const Beam& beam() const { return beam_; }

  private:
    void touched();
    void remapMemory();
    void timingChanged();
    void scheduleFrame();
    void onRetraceStart(uint64_t generation);
    void onRetraceEnd(uint64_t generation);
    uint32_t windowBase() const;
    uint32_t windowSize() const;
    uint8_t readDecoded(uint32_t offset, bool sideEffects);
    void writeDecoded(uint32_t offset, uint8_t value);
    void writeCrtc(uint8_t index, uint8_t value);
    std::array<uint8_t, 16> attributeColourEntries() const;
    void renderText(Frame& frame);
    void renderGraphics256(Frame& frame);
    void renderPlanar(Frame& frame);
    uint16_t startAddress() const {
        return static_cast<uint16_t>((crtc(vga::Crtc::StartAddressHigh) << 8) |
                                     crtc(vga::Crtc::StartAddressLow));
    }
    int lineCompare() const;

    Machine& machine_;
    std::vector<uint8_t> vram_;  // plane p of offset o at o * 4 + p
    std::array<uint8_t, 4> latches_{};
    uint8_t miscOutput_ = 0x67;
    uint8_t sequencerIndex_ = 0;
    std::array<uint8_t, vga::kSequencerCount> sequencer_{};
    uint8_t graphicsIndex_ = 0;
    std::array<uint8_t, vga::kGraphicsCount> graphics_{};
    uint8_t crtcIndex_ = 0;
    std::array<uint8_t, vga::kCrtcCount> crtc_{};
    uint8_t attributeIndex_ = 0;
    bool attributeExpectsData_ = false;
    std::array<uint8_t, vga::kAttributeCount> attribute_{};
    uint8_t pelMask_ = 0xFF;
    Dac dac_;

    Beam beam_;
    uint64_t frameGeneration_ = 0;
    int64_t frameInEpoch_ = 0;
    uint64_t frames_ = 0;
    uint16_t latchedStart_ = 0;
    int consoleAccess_ = 0;
    bool poweredOn_ = false;
};

}  // namespace pc
