#pragma once
// One run of the virtual PC as a person at its keyboard would see it: programs typed at the
// DOS prompt one after another, each one's last screen kept on view with the prompt below
// it, and the run's outputs (screenshots, dumps, the recording, the final screen) taken
// from the same machine throughout. The launcher runs one program in a session; the show
// runner runs a list.

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/machine.h"
#include "host/launcher/captures.h"
#include "host/launcher/host_options.h"
#include "host/launcher/key_script.h"
#include "host/launcher/launcher.h"
#include "video/display_adapter.h"

namespace pc {

class Recorder;

// Writes to standard output; false (with the reason) when it did not all get there.
bool writeOut(std::ostream& out, const std::string& text, std::string& reason);

// Past this, a key or capture time is probably a slip (milliseconds written as seconds).
constexpr Nanos kFarTimeNs = 1000 * kNsPerSecond;

// A one-line note when a key or timed capture comes after kFarTimeNs; the run still goes
// ahead as asked.
std::optional<std::string> farTimeNote(std::span<const KeyEvent> keys,
                                       const std::vector<ScreenshotRequest>& screenshots,
                                       const std::vector<DumpRequest>& dumps);

// One program as typed at the prompt, with what the person does while it runs.
struct ProgramStart {
    std::string name;
    ProgramInfo::Program run;
    std::string commandTail;
    std::vector<KeyEvent> keys;  // times count from the program's start
    // How long its last screen stays on view after it ends; unset: the session's default.
    std::optional<Nanos> exitHold;
};

// How a program's turn ended.
enum class TurnEnd {
    Exited,        // the program ended (its screen was held as asked)
    Stopped,       // --stop-after ran out
    Idle,          // a headless run sat idle past its last scripted moment
    WindowClosed,  // the person closed the window
    Signalled,     // SIGINT or SIGTERM
};

struct TurnResult {
    TurnEnd end = TurnEnd::Exited;
    // The program's exit code when it ended (even if --stop-after then cut its closing
    // screen short), else the status that stands for `end`.
    int status = 0;
};

class Session {
  public:
    // Checks and opens every output the options ask for (captures' folders, the recording,
    // the window) before anything runs; throws std::runtime_error with a one-line message.
    // `name` is the window's title.
    static std::unique_ptr<Session> open(const HostOptions& options, const WindowSupport* window,
                                         const std::string& name, std::ostream& err);

    // `recorder` and `interactive` may be null.
    Session(const HostOptions& options, std::unique_ptr<Recorder> recorder,
            std::unique_ptr<InteractiveFrontend> interactive, std::ostream& err,
            std::string reporter);
    ~Session();

    Machine& machine() { return machine_; }

    // Runs one program from the prompt. When `lastTurn` is set, the captures for the run's
    // end are taken the moment the program ends, before the prompt comes back.
    // An exception other than the run's own ends (a failing program) propagates.
    TurnResult runProgram(const ProgramStart& program, bool lastTurn);

    // Writes every output that can still be written, reports each one that could not on
    // `err` (saying it replaces `status`), and prints the final screen to `out`. Returns
    // false when anything failed.
    bool finish(int status, std::ostream& out, bool outIsTerminal);

  private:
    void report(const std::string& message);
    // The screen stays as the program left it and the prompt appears at the cursor; the
    // prompt waits for a key until `hold` has passed (for ever when unset).
    TurnResult holdLastScreen(std::optional<Nanos> hold, int status);
    // The moment the run ends: the exit captures and the final text screen.
    void takeExitCaptures();
    Nanos deadlineFor(const ProgramStart& program, Nanos start) const;

    struct Outputs;  // the frame sinks
    HostOptions options_;
    std::ostream& err_;
    std::string reporter_;
    Machine machine_;
    std::unique_ptr<Outputs> outputs_;
    std::optional<Nanos> runStart_;  // when the first program started
    bool promptShown_ = false;       // the prompt is on screen, waiting for the next command
    bool exitCapturesTaken_ = false;
    std::optional<TextSnapshot> finalScreen_;
};

}  // namespace pc
