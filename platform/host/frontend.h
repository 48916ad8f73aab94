#pragma once
// The small interface between the virtual PC and whatever shows it to a person (a window, a
// recorder, nothing at all). The core calls these; it never includes a window library.

#include <cstdint>

#include "host/frame.h"

namespace pc {

class Machine;

// Receives the frames that the display adapter completes at the end of each vertical retrace.
class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // Asked once per retrace before the frame is rendered: rendering a frame costs far more
    // than emulating one, so headless runs render only the frames someone will look at.
    // nextFrameTimeNs is when the following frame will complete if the mode stays as it is.
    virtual bool wantsFrame(int64_t frameTimeNs, int64_t nextFrameTimeNs) = 0;
    virtual void present(const Frame& frame) = 0;
    // The program touched the display for the first time (mode set, DAC, CRTC register or
    // direct video memory access); a window front-end opens its window here.
    virtual void displayTouched() {}
};

// Feeds host input into the machine. Called at every retrace (about 70 times per virtual
// second), after the frame has been presented; a window front-end also keeps virtual time
// in step with the wall clock here.
class InputSource {
  public:
    virtual ~InputSource() = default;
    virtual void poll(Machine& machine) = 0;
};

}  // namespace pc

namespace pc {

// Thrown by a front-end when the person ends the run from the host side (closes the window).
struct HostQuit {};

}  // namespace pc
