#pragma once
// The VGA adapter: sequencer, CRT controller, graphics controller, attribute controller and
// DAC, video memory in four planes, and the beam that paces it all. The same device is the
// EGA (no DAC: its palette registers hold the colours themselves) and, with a chipset's bank
// registers and more memory, each of the super VGAs. The video BIOS that drives it lives in
// vga_bios.cpp; rendering in vga_render.cpp; the chipsets' banks in svga_chipset.cpp.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/memory.h"
#include "video/dac.h"
#include "video/svga_chipset.h"
#include "video/vga_registers.h"
#include "video/video_card.h"

namespace pc {

class Machine;
class VideoBios;
struct VgaModeTable;

// Which member of the family a card is.
struct VgaModel {
    bool ega = false;          // an EGA with its 350-line monitor
    bool monoMonitor = false;  // a VGA driving a monochrome monitor, started in mode 07h
    SvgaChip chip = SvgaChip::None;
    uint32_t memoryBytes = 256 * 1024;
};

class Vga : public VideoCard, public MemoryDevice {
  public:
    // The four 64 KiB planes every standard mode reaches; a chipset's memory goes on beyond.
    static constexpr uint32_t kPlanarBytes = 256 * 1024;
    static constexpr uint32_t kWindowBegin = 0xA0000;
    static constexpr uint32_t kWindowEnd = 0xC0000;

    explicit Vga(Machine& machine, const VgaModel& model = {});
    ~Vga() override;

    // DisplayAdapter
    void powerOn() override;
    void render(Frame& frame) override;
    uint8_t peekMemory(uint32_t linear) override;
    std::vector<uint8_t> vramDump() override;
    std::vector<uint8_t> planesDump() override;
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
    const VgaModel& model() const { return model_; }
    // Loads a whole register set (a BIOS mode), clears nothing.
    void loadModeTable(const VgaModeTable& table);
    // Fills every plane of video memory (and, on a chipset, all of its memory).
    void clearMemory(uint8_t plane0, uint8_t plane1, uint8_t plane2, uint8_t plane3);
    Dac& dac() { return dac_; }
    uint8_t crtc(vga::Crtc r) const { return crtc_[static_cast<int>(r)]; }
    uint8_t attribute(int index) const { return attribute_[index]; }
    bool graphicsMode() const {
        return graphics_[static_cast<int>(vga::Gc::Misc)] & vga::kMiscGraphics;
    }
    // Direct plane access for the BIOS and the renderer (plane p, offset o).
    uint8_t& plane(int p, uint32_t offset) { return vram_[(offset & 0xFFFF) * 4 + p]; }
    // The chipset's packed 256-colour mode with banks is on.
    bool bankedMode() const { return bankedMode_; }

  private:
    void remapMemory();
    void timingChanged();
    void retraceStarted() override;
    uint32_t windowBase() const;
    uint32_t windowSize() const;
    uint8_t readDecoded(uint32_t offset, bool sideEffects);
    void writeDecoded(uint32_t offset, uint8_t value);
    void writeCrtc(uint8_t index, uint8_t value);
    std::array<uint8_t, 16> attributeColourEntries() const;
    void renderText(Frame& frame);
    void renderGraphics256(Frame& frame);
    void renderBanked(Frame& frame);
    void renderPlanar(Frame& frame);
    uint16_t startAddress() const {
        return static_cast<uint16_t>((crtc(vga::Crtc::StartAddressHigh) << 8) |
                                     crtc(vga::Crtc::StartAddressLow));
    }
    int lineCompare() const;
    bool registerReadable(uint16_t port) const;
    bool decodes(uint16_t port) const;

    VgaModel model_;
    std::vector<uint8_t> vram_;  // plane p of offset o at o * 4 + p; packed modes read it linearly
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
    SvgaChipset chipset_;
    bool bankedMode_ = false;

    uint16_t latchedStart_ = 0;
    bool poweredOn_ = false;
    std::unique_ptr<VideoBios> bios_;
};

}  // namespace pc
