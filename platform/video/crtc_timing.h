#pragma once
// The beam's timing as the CRT controller registers program it, and where the beam is at a
// given virtual time. Status bits are computed from the clock when they are read, and a
// polling loop can ask when the bits it waits for will next show.

#include <cstdint>
#include <optional>

#include "core/types.h"

namespace pc {

struct CrtcTiming {
    int64_t dotClockHz = 25'175'000;
    int dotsPerCharacter = 8;
    int horizontalTotal = 100;  // character clocks per line
    int horizontalDisplay = 80;
    int horizontalBlankStart = 80;
    int horizontalBlankEnd = 98;  // first character clock after the blank
    int verticalTotal = 449;      // lines per frame
    int verticalDisplay = 400;
    int verticalBlankStart = 406;
    int verticalRetraceStart = 412;
    int verticalRetraceEnd = 414;  // first line after the retrace

    int64_t lineDots() const { return int64_t{horizontalTotal} * dotsPerCharacter; }
    int64_t frameDots() const { return lineDots() * verticalTotal; }
    friend bool operator==(const CrtcTiming&, const CrtcTiming&) = default;

    // Decodes the timing from the CRTC registers (0..18h), the miscellaneous output register
    // and the sequencer clocking mode register.
    static CrtcTiming fromRegisters(const uint8_t* crtc, uint8_t miscOutput, uint8_t clockingMode);
    // The same for the EGA, whose counters are offset differently (horizontal total less 2,
    // vertical total less 1), whose values have no bit 9, and whose clocks are 14.318 and
    // 16.257 MHz.
    static CrtcTiming fromEgaRegisters(const uint8_t* crtc, uint8_t miscOutput,
                                       uint8_t clockingMode);
    // Keeps the beam sane whatever a program writes.
    void clamp();
};

// The beam, started at line 0 of a frame at `epoch`.
class Beam {
  public:
    Beam() = default;
    Beam(const CrtcTiming& timing, Nanos epoch) : timing_(timing), epoch_(epoch) {}

    const CrtcTiming& timing() const { return timing_; }
    Nanos epoch() const { return epoch_; }

    // Input status 1 bits (display disabled, vertical retrace) at time t.
    uint8_t status(Nanos t) const;
    // Earliest time at or after `from` at which (status & mask) == value.
    std::optional<Nanos> predict(uint8_t mask, uint8_t value, Nanos from) const;
    // Times of the start and the end of frame k's vertical retrace.
    Nanos retraceStart(int64_t k) const {
        return timeOfDot(k * timing_.frameDots() + retraceStartDot());
    }
    Nanos retraceEnd(int64_t k) const {
        return timeOfDot(k * timing_.frameDots() + retraceEndDot());
    }
    // Scan line (0 .. verticalTotal - 1) at time t.
    int lineAt(Nanos t) const;

  private:
    int64_t dotAt(Nanos t) const;
    Nanos timeOfDot(int64_t dot) const;
    int64_t retraceStartDot() const { return timing_.verticalRetraceStart * timing_.lineDots(); }
    int64_t retraceEndDot() const { return timing_.verticalRetraceEnd * timing_.lineDots(); }
    uint8_t statusAtDot(int64_t dotInFrame) const;

    CrtcTiming timing_;
    Nanos epoch_ = 0;
};

}  // namespace pc
