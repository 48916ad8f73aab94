#include "picshow/picshow.h"

#include "core/machine.h"
#include "dos/dos.h"
#include "picshow_blocks.h"
#include "video/vga_registers.h"

namespace picshow {

namespace {

constexpr uint16_t kInputStatusPort = pc::vga::kInputStatus1Port;
constexpr uint8_t kDisplayDisabled = pc::vga::kStatusDisplayDisabled;
constexpr uint8_t kVerticalRetrace = pc::vga::kStatusVerticalRetrace;
constexpr uint16_t kGraphicsSegment = 0xA000;
constexpr uint16_t kTextSegment = 0xB800;
constexpr uint16_t kPaletteBytes = 768;
constexpr uint16_t kPictureBytes = 64000;
constexpr uint16_t kRowBytes = 320;
constexpr uint16_t kRowPauseUs = 8000;
constexpr uint8_t kTerminatorFirst = 0x63;
constexpr uint8_t kTerminatorSecond = 0x00;
constexpr uint8_t kCursorRow = 22;
constexpr uint8_t kCursorColumn = 1;

class Program {
  public:
    Program(pc::Machine& machine, const Blocks& blocks)
        : m_(machine),
          mem_(machine.memory()),
          picture_(machine.dos().load(blocks.picture)),
          text_(machine.dos().load(blocks.text)) {}

    void run() {
        setMode(0x13);
        loadPalette();
        waitThreeRetraces();
        copyPicture();
        readKey();
        wipe();
        setMode(0x03);
        copyTextScreen();
        placeCursor();
        // AL still holds the last byte the text copy moved, the first terminator byte.
        regs_.setAh(0x4C);
        m_.interrupt(0x21, regs_);
    }

  private:
    void setMode(uint8_t mode) {
        regs_.ax = mode;
        m_.interrupt(0x10, regs_);
    }

    void loadPalette() {
        regs_.ax = 0x1012;
        regs_.bx = 0;
        regs_.cx = 256;
        regs_.es = picture_.segment;
        regs_.dx = picture_.offset;
        m_.interrupt(0x10, regs_);
    }

    // Returns right after the end of the third vertical retrace it sees.
    void waitThreeRetraces() {
        for (int i = 0; i < 3; ++i) {
            m_.waitPort(kInputStatusPort, kDisplayDisabled, 0);
            m_.waitPort(kInputStatusPort, kVerticalRetrace, kVerticalRetrace);
            m_.waitPort(kInputStatusPort, kDisplayDisabled, kDisplayDisabled);
            m_.waitPort(kInputStatusPort, kVerticalRetrace, 0);
        }
    }

    void copyPicture() {
        for (uint16_t i = 0; i < kPictureBytes; ++i) {
            const uint8_t pixel = mem_.read8(pc::FarPtr{
                picture_.segment, static_cast<uint16_t>(picture_.offset + kPaletteBytes + i)});
            mem_.write8(pc::FarPtr{kGraphicsSegment, i}, pixel);
        }
    }

    void readKey() {
        regs_.setAh(0x00);
        m_.interrupt(0x16, regs_);
    }

    // Clears the picture byte by byte from its last pixel back to its first, pausing after
    // every row.
    void wipe() {
        uint16_t offset = kPictureBytes - 1;
        uint16_t rowCounter = kRowBytes;
        for (;;) {
            mem_.write8(pc::FarPtr{kGraphicsSegment, offset}, 0);
            if (--rowCounter == 0) {
                rowCounter = kRowBytes;
                regs_.setAh(0x86);
                regs_.cx = 0;
                regs_.dx = kRowPauseUs;
                m_.interrupt(0x15, regs_);
            }
            if (offset == 0) break;
            --offset;
        }
    }

    // Copies the text block up to and including its 63h 00h terminator, wherever it lies.
    void copyTextScreen() {
        uint8_t previous = 0xFF;  // no byte before the first
        for (uint16_t i = 0;; ++i) {
            const uint8_t byte =
                mem_.read8(pc::FarPtr{text_.segment, static_cast<uint16_t>(text_.offset + i)});
            mem_.write8(pc::FarPtr{kTextSegment, i}, byte);
            if (previous == kTerminatorFirst && byte == kTerminatorSecond) break;
            regs_.setAl(byte);
            previous = byte;
        }
    }

    void placeCursor() {
        regs_.setAh(0x02);
        regs_.setBh(0);
        regs_.setDh(kCursorRow);
        regs_.setDl(kCursorColumn);
        m_.interrupt(0x10, regs_);
    }

    pc::Machine& m_;
    pc::Memory& mem_;
    const pc::FarPtr picture_;
    const pc::FarPtr text_;
    pc::Regs regs_;
};

}  // namespace

void run(pc::Machine& machine, const Blocks& blocks) {
    Program(machine, blocks).run();
}

Blocks builtInBlocks() {
    return Blocks{blocks::pictureBlock, blocks::textBlock};
}

}  // namespace picshow
