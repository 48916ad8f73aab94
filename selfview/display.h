#pragma once
// The display back-ends: for each kind of display, the acceptance test, the mode, the screen
// geometry, where each screen line starts, the palette, writing picture lines into video
// memory (planes through the map mask, chipsets through their banks), and the way back to
// text mode.

#include <array>
#include <cstdint>

#include "core/machine.h"
#include "selfview/bank_select.h"
#include "selfview/container.h"
#include "selfview/decoder.h"
#include "selfview/display_kind.h"

namespace selfview {

struct ScreenGeometry {
    int16_t widthPixels = 0;
    int16_t lines = 0;
    int16_t bytesPerScreenLine = 0;
    uint16_t videoSegment = 0;
};

// Where a screen line starts. Chipset displays add the 64 KiB bank and whether the line may
// run past the end of the window.
struct LineEntry {
    uint16_t offset = 0;
    uint8_t bank = 0;
    uint8_t crossing = 0;  // FFh: the line may cross into the next bank
};

constexpr int kMaxScreenLines = 480;
// A line starting this far into the window may run past its end.
constexpr uint16_t kCrossingOffset = 0xFD7E;

class Display {
  public:
    // `palette` is the container's palette in the machine's memory.
    Display(pc::Machine& m, DisplayKind display, const PictureHeader& header, pc::FarPtr palette);

    // Sets the display up for the picture, or refuses it (false) before touching the screen.
    bool setUp();
    const ScreenGeometry& geometry() const { return geometry_; }

    // Writes one picture line, all its planes, at screen line `index`, reading the stream
    // from `stream`; returns how far the line's start moves on in the stream.
    int drawPictureLine(int index, pc::FarPtr stream, const LineLengths& lengths);

    // Puts the adapter back into text mode.
    void restoreTextDisplay();

    bool chipset() const;

  private:
    void setBiosMode(uint8_t mode);
    void fillLineTable(int lines, uint16_t (*offsetOf)(int line));
    void fillBankedLineTable();
    void loadDac256();
    void loadDac16();
    void loadEgaPalette();
    void setMapMask(uint8_t planes);
    void setUpHerculesGraphics();
    void herculesLoad(uint8_t modeControl, const std::array<uint8_t, 12>& crtc, uint16_t fill,
                      uint16_t words);
    uint8_t paletteByte(int entry, int component);

    pc::Machine& m_;
    DisplayKind display_;
    PictureHeader header_;
    pc::FarPtr palette_;
    ScreenGeometry geometry_;
    std::array<LineEntry, kMaxScreenLines> lineTable_{};
    BankSelector banks_;
};

}  // namespace selfview
