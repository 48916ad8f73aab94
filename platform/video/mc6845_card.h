#pragma once
// What IBM's cards built round a Motorola 6845 have in common (the CGA, the MDA and the
// Hercules card): the 6845 behind the first eight ports of the card's range, the index at even
// and the data at odd ports; a mode control register at the ninth port whose bit 3 turns the
// picture on and bit 5 makes attribute bit 7 blink; a status port at the eleventh; video memory
// of the card's own; the start address the 6845 loads at the top of each frame; and text drawn
// cell by cell from a character and an attribute byte. Each card says what its attributes
// show, how its memory answers and how it draws graphics.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/memory.h"
#include "video/mc6845.h"
#include "video/video_card.h"

namespace pc {

class Machine;

class Mc6845Card : public VideoCard, public MemoryDevice {
  public:
    // Mode control bits that mean the same on every card.
    static constexpr uint8_t kModeVideoEnable = 0x08;
    static constexpr uint8_t kModeBlink = 0x20;

    // How a card draws its text cells.
    struct TextFormat {
        int frameDots;         // frame pixels across a cell
        int glyphHeight;       // the character ROM's cell height, which picks the font
        bool lineGraphics;     // C0h-DFh carry their last dot into a ninth column
        int underlineScan;     // the cell line an underline lights; -1 where none is drawn
        uint32_t memoryBytes;  // text memory repeats after this many bytes
    };

    // DisplayAdapter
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
    uint8_t memRead(uint32_t linear) override { return peekMemory(linear); }
    void memWrite(uint32_t linear, uint8_t value) override;

    // ---- For the video BIOS ------------------------------------------------------------
    // The 6845's index and data ports the BIOS uses (3D4h/3D5h or 3B4h/3B5h).
    uint16_t crtcIndexPort() const { return static_cast<uint16_t>(firstPort_ + 4); }
    uint16_t crtcDataPort() const { return static_cast<uint16_t>(firstPort_ + 5); }
    uint16_t modeControlPort() const { return static_cast<uint16_t>(firstPort_ + 8); }
    uint16_t statusPort() const { return static_cast<uint16_t>(firstPort_ + 0x0A); }
    // Whether the picture now comes from graphics rather than text.
    virtual bool graphicsShown() const = 0;
    // Fills the first `bytes` of video memory with a repeated little-endian word.
    void clearMemory(uint16_t word, uint32_t bytes);

  protected:
    // What one attribute byte shows, as frame palette indexes.
    struct CellLook {
        uint8_t fg = 0;
        uint8_t bg = 0;
        bool underline = false;
        bool blinks = false;  // the foreground turns to the background half the time
    };
    // The clock the 6845 counts character clocks from, and the dots in one.
    struct CharacterClock {
        int64_t dotClockHz;
        int dots;
    };

    // `firstPort` is the first of the card's sixteen ports: 3D0h or 3B0h.
    Mc6845Card(Machine& machine, uint16_t firstPort, uint32_t memoryBytes, const TextFormat& text);

    // Claims the 6845's ports, the mode control and the status port.
    void claimPorts();
    uint8_t modeControl() const { return modeControl_; }

    // Takes the timing the 6845 and the card's clock now program. A new timing starts a new
    // frame, at whose top the 6845 loads the start address.
    virtual void timingChanged();
    // The 6845 memory address where display line `y` starts: the start address latched for
    // this frame plus R1 for each character row above the line.
    uint32_t lineAddress(int y) const;
    // Sizes `frame` to the displayed area at `dots` frame pixels a character clock, all at
    // palette index 0.
    void clearFrame(Frame& frame, int dots) const;

    // ---- What each card adds ---------------------------------------------------------------
    virtual CharacterClock characterClock() const = 0;
    // Offset in video memory of a CPU address, or -1 where nothing answers.
    virtual int64_t offsetOf(uint32_t linear) const = 0;
    // The status port's value now, and when a wait for bits of it will end.
    virtual uint8_t statusRead() = 0;
    virtual std::optional<Nanos> predictStatus(uint8_t mask, uint8_t value, Nanos from) = 0;
    // Writes to the card's ports other than the 6845 and mode control.
    virtual void otherPortWrite(uint16_t /*port*/, uint8_t /*value*/) {}
    // The frame palette the card's pictures index.
    virtual void fillPalette(Frame& frame) const = 0;
    virtual void renderGraphics(Frame& frame) = 0;
    virtual CellLook cellLook(uint8_t attribute, bool blinkEnabled) const = 0;
    // Offset in video memory where the page of text shown starts.
    virtual uint32_t textPage() const { return 0; }
    // For the text snapshot: the attribute a reader sees for a cell, and what each of the
    // 16 attribute colours shows as.
    virtual uint8_t snapshotAttribute(uint8_t attribute, bool /*blinkEnabled*/) const {
        return attribute;
    }
    virtual Rgb attributeColour(int colour) const = 0;

    std::vector<uint8_t> vram_;
    Mc6845 crtc_;

  private:
    bool isCrtcPort(uint16_t port) const;
    void retraceStarted() override;
    void renderText(Frame& frame);
    // Offset in video memory of the text cell at 6845 address `ma`; its attribute follows.
    uint32_t textCell(uint32_t ma) const;

    uint16_t firstPort_;
    TextFormat text_;
    uint8_t modeControl_ = 0;
    uint16_t latchedStart_ = 0;
};

}  // namespace pc
