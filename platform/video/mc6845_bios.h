#pragma once
// What the PC ROM's video BIOS does alike on the CGA and the monochrome cards: its entry point
// in the system ROM, and the mode set that turns the picture off, programs the 6845, clears
// video memory, turns the picture on and fills the data area. Each card's BIOS gives its modes
// and adds its own functions.

#include <array>
#include <cstdint>

#include "video/mc6845_card.h"
#include "video/video_bios.h"

namespace pc {

class Machine;

// A mode as the PC ROM sets it.
struct Mc6845Mode {
    uint8_t number;
    std::array<uint8_t, 16> crtc;  // R0-R15
    uint8_t modeControl;
    // The CGA's colour select; every card keeps the value in the data area.
    uint8_t colourSelect;
    uint16_t pageSize;  // the BIOS's regen length of a page
    uint16_t fill;      // the word video memory is cleared with
    uint32_t clearBytes;
};

class Mc6845Bios : public VideoBios {
  public:
    Mc6845Bios(Machine& machine, Mc6845Card& card) : VideoBios(machine, card), crtcCard_(card) {}

    // Installs interrupt 10h at the system ROM's video entry, sets the equipment word and
    // then mode `mode`.
    void start(uint16_t equipment, uint8_t mode);

  protected:
    bool textMode() override { return !crtcCard_.graphicsShown(); }
    // Sets `mode`. The registers are the BIOS's to set, so its writes do not count as the
    // program touching the card; int 10h reports the program's request itself.
    void programMode(const Mc6845Mode& mode);
    // Writes the colour select, for a card that has one, while the picture is off.
    virtual void selectColours(uint8_t /*value*/) {}

  private:
    Mc6845Card& crtcCard_;
};

}  // namespace pc
