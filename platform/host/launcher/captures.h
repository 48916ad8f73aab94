#pragma once
// Screenshots and state dumps at virtual times. Headless runs render only the frames a
// screenshot will be taken from: the last frame completed at or before each requested time.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/frame.h"
#include "host/frontend.h"
#include "host/launcher/host_options.h"

namespace pc {

class Machine;

// The raw machine state a dump saves.
std::vector<uint8_t> dumpState(Machine& machine, DumpKind what);

class Captures : public FrameSink {
  public:
    Captures(std::vector<ScreenshotRequest> screenshots, std::vector<DumpRequest> dumps);

    // Schedules the timed captures, counting from the program's start.
    void schedule(Machine& machine, Nanos programStart);
    // Takes the captures requested for the program's end.
    void atExit(Machine& machine);
    // Timed captures whose time the run never reached.
    std::vector<std::string> missed() const { return {outstanding_.begin(), outstanding_.end()}; }

    bool wantsFrame(int64_t frameTimeNs, int64_t nextFrameTimeNs) override;
    void present(const Frame& frame) override;

  private:
    void screenshot(Machine& machine, const std::string& path);

    std::vector<ScreenshotRequest> screenshots_;
    std::vector<DumpRequest> dumps_;
    std::vector<Nanos> pendingTimes_;  // absolute times of screenshots still to come, sorted
    std::optional<Frame> lastFrame_;
    std::set<std::string> outstanding_;  // files of timed captures not written yet
};

}  // namespace pc
