#pragma once
// Screenshots and state dumps at virtual times. Headless runs render only the frames a
// screenshot will be taken from: the last frame completed at or before each requested time.
// A capture that cannot be written does not stop the run or the other captures: its failure
// is kept for the launcher to report.

#include <functional>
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

// Virtual time as seconds with milliseconds: "2.500".
std::string formatSeconds(Nanos ns);

// Refuses, before the run, captures it could never take: a time after --stop-after, or two
// captures (screenshots, dumps, the recording) writing the same file. Throws UsageError.
void checkCapturePlan(const HostOptions& options);

class Captures : public FrameSink {
  public:
    Captures(std::vector<ScreenshotRequest> screenshots, std::vector<DumpRequest> dumps);

    // Schedules the timed captures, counting from the program's start.
    void schedule(Machine& machine, Nanos programStart);
    // Takes the captures requested for the program's end.
    void atExit(Machine& machine);
    // Timed captures whose time the run never reached.
    std::vector<std::string> missed() const { return {outstanding_.begin(), outstanding_.end()}; }
    // One message for each capture that could not be written, in the order they failed.
    const std::vector<std::string>& failures() const { return failures_; }

    bool wantsFrame(int64_t frameTimeNs, int64_t nextFrameTimeNs) override;
    void present(const Frame& frame) override;

  private:
    void screenshot(Machine& machine, const std::string& path);
    // Runs one capture's write, keeping its failure instead of throwing it.
    void attempt(const std::function<void()>& write);

    std::vector<ScreenshotRequest> screenshots_;
    std::vector<DumpRequest> dumps_;
    std::vector<Nanos> pendingTimes_;  // absolute times of screenshots still to come, sorted
    std::optional<Frame> lastFrame_;
    std::set<std::string> outstanding_;  // files of timed captures not written yet
    std::vector<std::string> failures_;
};

}  // namespace pc
