#pragma once
// What every display adapter of the virtual PC shares: the beam that paces it (frames end at
// the end of each vertical retrace), the distinction between the program touching the card
// and the BIOS writing console text, and the frame counter that blinking follows.

#include <cstdint>

#include "core/port_bus.h"
#include "video/crtc_timing.h"
#include "video/display_adapter.h"

namespace pc {

class Machine;

class VideoCard : public DisplayAdapter, public PortDevice {
  public:
    explicit VideoCard(Machine& machine) : machine_(machine) {}

    // Console output through the BIOS (teletype, cursor, scrolling) is not the program
    // touching the display; the BIOS brackets it with these.
    void beginConsoleAccess() { ++consoleAccess_; }
    void endConsoleAccess() { --consoleAccess_; }
    uint64_t frameCounter() const { return frames_; }
    const Beam& beam() const { return beam_; }

  protected:
    // The program reached the card (a register, a colour, video memory).
    void touched();
    // Takes the timing the card's registers now program. A timing that differs from the
    // current one starts a new frame at line 0 now, as a monitor resynchronises.
    void setTiming(const CrtcTiming& timing);
    // Called as each vertical retrace begins (the VGA latches its start address here).
    virtual void retraceStarted() {}

    Machine& machine_;

  private:
    void scheduleFrame();
    void onRetraceStart(uint64_t generation);
    void onRetraceEnd(uint64_t generation);

    Beam beam_;
    uint64_t frameGeneration_ = 0;
    int64_t frameInEpoch_ = 0;
    uint64_t frames_ = 0;
    int consoleAccess_ = 0;
};

// RAII bracket for console work done by a BIOS.
class ConsoleAccess {
  public:
    explicit ConsoleAccess(VideoCard& card) : card_(card) { card_.beginConsoleAccess(); }
    ~ConsoleAccess() { card_.endConsoleAccess(); }
    ConsoleAccess(const ConsoleAccess&) = delete;
    ConsoleAccess& operator=(const ConsoleAccess&) = delete;

  private:
    VideoCard& card_;
};

}  // namespace pc
