#pragma once
// Runs one program on a fresh virtual PC as the host command line asks: sets up the DOS
// screen and the program prefix, feeds keys, takes screenshots, dumps and recordings, and
// turns the program's end into the process's exit status and final screen.

#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>

#include "host/frontend.h"
#include "host/launcher/host_options.h"

namespace pc {

class Machine;

struct ProgramInfo {
    using Program = std::function<void(Machine&)>;
    std::string name;  // as typed at the DOS prompt
    Program run;       // the program; returning is the same as INT 20h
    // What it shows and what ends it, for --help: a sentence or two.
    std::string about = {};
    // For a program that carries a picture container (selfview): reads and checks the
    // container in a file and returns the program that runs with it; throws
    // std::runtime_error with a one-line message. Empty: --container is refused.
    std::function<Program(const std::string& path)> withContainer = nullptr;
};

// A front-end a person watches and types into.
class InteractiveFrontend : public FrameSink, public InputSource {};

// How the launcher reaches a window front-end, when one is built in.
struct WindowSupport {
    std::function<bool()> displayAvailable;
    std::function<std::unique_ptr<InteractiveFrontend>(const HostOptions&,
                                                       const std::string& programName)>
        open;
};

constexpr int kExitStopped = 124;  // --stop-after ran out
constexpr int kExitIdle = 125;     // a headless run sat idle past its last scripted moment
// A bad host option, an output that cannot be written, or a capture the run never reached.
constexpr int kExitUsage = 2;
constexpr int kExitWindowClosed = 130;
// A headless run without --stop-after ends this long after its last scripted key or capture.
constexpr Nanos kHeadlessIdleLimitNs = 600 * kNsPerSecond;

// Returns the process exit status. `out` gets the final screen, `err` the messages.
int launch(const ProgramInfo& program, std::span<const std::string> args,
           const WindowSupport* window, std::ostream& out, std::ostream& err, bool outIsTerminal);

// The usual main(): argv to launch() on stdout and stderr.
int launchMain(const ProgramInfo& program, int argc, char** argv, const WindowSupport* window);

}  // namespace pc
