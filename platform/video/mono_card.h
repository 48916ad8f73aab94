#pragma once
// The IBM Monochrome Display Adapter and the Hercules Graphics Card, one device: the Hercules
// card is an MDA (6845, 80x25 text at B0000h, mode control and status ports, a green monitor)
// with 64 KiB of memory, a 720x348 graphics mode, a second page at B8000h and a configuration
// switch that allows both. Its video BIOS, the PC ROM's mode 07h, lives in mono_bios.cpp.

#include <cstdint>
#include <memory>

#include "video/mc6845_card.h"

namespace pc {

class Machine;
class VideoBios;

class MonoCard : public Mc6845Card {
  public:
    static constexpr uint32_t kMdaMemoryBytes = 4 * 1024;
    static constexpr uint32_t kHerculesMemoryBytes = 64 * 1024;
    static constexpr uint32_t kPage0 = 0xB0000;  // to B7FFFh, the MDA's 4 KiB repeating
    static constexpr uint32_t kPage1 = 0xB8000;  // to BFFFFh, Hercules only
    static constexpr uint32_t kPageBytes = 0x8000;
    static constexpr uint16_t kFirstPort = 0x3B0;   // to 3BFh
    static constexpr uint16_t kConfigPort = 0x3BF;  // Hercules only
    static constexpr int64_t kMdaDotClockHz = 16'257'000;
    // The Hercules card runs text and graphics from its one 16 MHz oscillator; in text that
    // makes 49.0 frames a second where the MDA makes 49.8.
    static constexpr int64_t kHerculesDotClockHz = 16'000'000;

    // Mode control (3B8h), besides video enable and blink.
    static constexpr uint8_t kModeHighRes = 0x01;
    static constexpr uint8_t kModeGraphics = 0x02;  // Hercules, when the switch allows it
    static constexpr uint8_t kModePage1 = 0x80;     // Hercules: show page 1, when enabled
    // Configuration switch (3BFh).
    static constexpr uint8_t kConfigAllowGraphics = 0x01;
    static constexpr uint8_t kConfigEnablePage1 = 0x02;
    // Status (3BAh).
    static constexpr uint8_t kStatusHorizontalSync = 0x01;
    static constexpr uint8_t kStatusVideo = 0x08;  // the dot stream: kept at 0 here
    // Hercules: vertical sync. References disagree on its polarity; here it is set during the
    // vertical retrace. On the MDA the bit never changes and reads 0.
    static constexpr uint8_t kStatusVerticalSync = 0x80;

    // Shades of the green phosphor, as frame palette indexes.
    static constexpr uint8_t kBlack = 0;
    static constexpr uint8_t kNormal = 1;
    static constexpr uint8_t kBright = 2;

    MonoCard(Machine& machine, bool hercules);
    ~MonoCard() override;

    // DisplayAdapter
    void powerOn() override;

    // ---- For the video BIOS ------------------------------------------------------------
    bool hercules() const { return hercules_; }
    bool graphicsShown() const override {
        return hercules_ && (modeControl() & kModeGraphics) && (config_ & kConfigAllowGraphics);
    }

  private:
    bool page1Enabled() const { return hercules_ && (config_ & kConfigEnablePage1); }
    bool page1Shown() const { return page1Enabled() && (modeControl() & kModePage1); }
    CharacterClock characterClock() const override;
    void timingChanged() override;
    int64_t offsetOf(uint32_t linear) const override;
    uint8_t statusRead() override;
    std::optional<Nanos> predictStatus(uint8_t mask, uint8_t value, Nanos from) override;
    void otherPortWrite(uint16_t port, uint8_t value) override;
    void fillPalette(Frame& frame) const override;
    void renderGraphics(Frame& frame) override;
    CellLook cellLook(uint8_t attribute, bool blinkEnabled) const override;
    uint32_t textPage() const override { return page1Shown() ? kPageBytes : 0; }
    uint8_t snapshotAttribute(uint8_t attribute, bool blinkEnabled) const override;
    Rgb attributeColour(int colour) const override;

    bool hercules_;
    uint8_t config_ = 0;
    // The status port's beam: bit 0 from the horizontal sync pulse on every line, bit 3
    // from the vertical sync. It shares the frame beam's epoch and lengths.
    Beam statusBeam_;
    std::unique_ptr<VideoBios> bios_;
};

// Installs interrupt 10h at the system ROM's video entry, sets the equipment word and the
// start-up mode 07h. The card keeps the returned BIOS.
std::unique_ptr<VideoBios> installMonoBios(Machine& machine, MonoCard& card);

}  // namespace pc
