#include "host/launcher/session.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "devices/keyboard.h"
#include "dos/dos.h"
#include "host/files/atomic_file.h"
#include "host/files/visible_text.h"
#include "host/launcher/final_screen.h"
#include "host/launcher/stop_signals.h"
#include "host/recording/recorder.h"
#include "video/display_adapter.h"

namespace pc {

namespace {

constexpr uint8_t kKeyboardServices = 0x16;
constexpr uint8_t kReadKey = 0x00;
constexpr uint8_t kPeekKey = 0x01;
constexpr const char* kPrompt = "C:\\>";

// Hands each frame to every sink that wants it; a stop signal ends the run at a frame.
class FanOut : public FrameSink {
  public:
    void add(FrameSink* sink) {
        sinks_.push_back(sink);
        wanted_.assign(sinks_.size(), false);
    }
    bool wantsFrame(int64_t frameTimeNs, int64_t nextFrameTimeNs) override {
        StopSignals::throwIfCaught();
        bool any = false;
        for (size_t i = 0; i < sinks_.size(); ++i) {
            wanted_[i] = sinks_[i]->wantsFrame(frameTimeNs, nextFrameTimeNs);
            any = any || wanted_[i];
        }
        return any;
    }
    void present(const Frame& frame) override {
        for (size_t i = 0; i < sinks_.size(); ++i) {
            if (wanted_[i]) sinks_[i]->present(frame);
        }
    }
    void displayTouched() override {
        for (FrameSink* sink : sinks_) sink->displayTouched();
    }

  private:
    std::vector<FrameSink*> sinks_;
    std::vector<bool> wanted_;
};

// A recording that fails during the run stops there; the run and the other captures go on,
// and the failure is reported at the end.
class GuardedRecorder : public FrameSink {
  public:
    explicit GuardedRecorder(std::unique_ptr<Recorder> recorder) : recorder_(std::move(recorder)) {}
    bool wantsFrame(int64_t frameTimeNs, int64_t nextFrameTimeNs) override {
        return !failure_ && recorder_->wantsFrame(frameTimeNs, nextFrameTimeNs);
    }
    void present(const Frame& frame) override {
        if (failure_) return;
        try {
            recorder_->present(frame);
        } catch (const std::exception& e) {
            failure_ = e.what();
        }
    }
    // Completes the file, first with the screen as it stands when nothing else was shown;
    // returns the failure, if any.
    std::optional<std::string> finish(Machine& machine) {
        if (failure_) return failure_;
        try {
            if (recorder_->framesSeen() == 0) {
                Frame frame;
                machine.display().render(frame);
                frame.timeNs = machine.now();
                recorder_->wantsFrame(frame.timeNs, -1);
                recorder_->present(frame);
            }
            recorder_->finish();
        } catch (const std::exception& e) {
            failure_ = e.what();
        }
        return failure_;
    }
    const std::string& path() const { return recorder_->path(); }

  private:
    std::unique_ptr<Recorder> recorder_;
    std::optional<std::string> failure_;
};

bool keyWaiting(Machine& machine) {
    Regs r;
    r.setAh(kPeekKey);
    machine.interrupt(kKeyboardServices, r);
    return !r.zero;
}

}  // namespace

bool writeOut(std::ostream& out, const std::string& text, std::string& reason) {
    errno = 0;
    out << text;
    out.flush();
    if (out.good()) return true;
    reason = errno != 0 ? std::strerror(errno) : "the write failed";
    return false;
}

struct Session::Outputs {
    Outputs(const HostOptions& options, std::unique_ptr<Recorder> recorder,
            std::unique_ptr<InteractiveFrontend> window)
        : captures(options.screenshots, options.dumps), interactive(std::move(window)) {
        sinks.add(&captures);
        if (recorder) sinks.add(&recording.emplace(std::move(recorder)));
        if (interactive) sinks.add(interactive.get());
    }
    Captures captures;
    std::optional<GuardedRecorder> recording;
    std::unique_ptr<InteractiveFrontend> interactive;
    FanOut sinks;
};

std::optional<std::string> farTimeNote(std::span<const KeyEvent> keys,
                                       const std::vector<ScreenshotRequest>& screenshots,
                                       const std::vector<DumpRequest>& dumps) {
    Nanos latest = 0;
    std::string what;
    const auto consider = [&](Nanos t, const char* kind) {
        if (t > latest) {
            latest = t;
            what = kind;
        }
    };
    for (const KeyEvent& event : keys) consider(event.time, "a key");
    for (const ScreenshotRequest& s : screenshots) {
        if (!s.when.atExit) consider(s.when.time, "a screenshot");
    }
    for (const DumpRequest& d : dumps) {
        if (!d.when.atExit) consider(d.when.time, "a dump");
    }
    if (latest <= kFarTimeNs) return std::nullopt;
    const Nanos minutes = latest / (60 * kNsPerSecond);
    return "note: " + what + " at " + formatSeconds(latest) + " s waits for " +
           std::to_string(minutes) +
           " minutes of virtual time (times are seconds, not "
           "milliseconds); going ahead";
}

std::unique_ptr<Session> Session::open(const HostOptions& options, const WindowSupport* window,
                                       const std::string& name, std::ostream& err) {
    checkCapturePlan(options);
    for (const ScreenshotRequest& s : options.screenshots) AtomicFile::check(s.path);
    for (const DumpRequest& d : options.dumps) AtomicFile::check(d.path);
    if (!options.headless) {
        if (!window) {
            throw std::runtime_error(
                "the window front-end was not built in; --headless still works");
        }
        if (!window->displayAvailable()) {
            throw std::runtime_error(
                "cannot open a window: no display found; --headless still works");
        }
    }
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<InteractiveFrontend> interactive;
    // Last, as a FIFO waits here for its reader.
    if (!options.recordPath.empty()) {
        recorder = Recorder::create(options.recordPath, {.squarePixels = options.squarePixels});
    }
    if (!options.headless) interactive = window->open(options, name);
    auto session =
        std::make_unique<Session>(options, std::move(recorder), std::move(interactive), err, name);
    if (const std::optional<std::string> note =
            farTimeNote(options.keys, options.screenshots, options.dumps)) {
        session->report(*note);
    }
    return session;
}

Session::Session(const HostOptions& options, std::unique_ptr<Recorder> recorder,
                 std::unique_ptr<InteractiveFrontend> interactive, std::ostream& err,
                 std::string reporter)
    : options_(options),
      err_(err),
      reporter_(std::move(reporter)),
      machine_(MachineConfig{options.adapter}),
      outputs_(std::make_unique<Outputs>(options, std::move(recorder), std::move(interactive))) {
    machine_.setFrameSink(&outputs_->sinks);
    if (outputs_->interactive) machine_.setInputSource(outputs_->interactive.get());
}

Session::~Session() {
    machine_.setFrameSink(nullptr);
    machine_.setInputSource(nullptr);
}

void Session::report(const std::string& message) {
    err_ << reporter_ << ": " << visibleText(message) << "\n";
    err_.flush();
}

Nanos Session::deadlineFor(const ProgramStart& program, Nanos start) const {
    if (options_.stopAfter) return *runStart_ + *options_.stopAfter;
    if (!options_.headless) return -1;
    // Nobody is at the keyboard of a headless run: once the script and the captures are
    // done, the program gets a while to finish by itself, then the run stops.
    Nanos lastScripted = start;
    for (const KeyEvent& event : program.keys)
        lastScripted = std::max(lastScripted, start + event.time);
    for (const ScreenshotRequest& s : options_.screenshots) {
        if (!s.when.atExit) lastScripted = std::max(lastScripted, *runStart_ + s.when.time);
    }
    for (const DumpRequest& d : options_.dumps) {
        if (!d.when.atExit) lastScripted = std::max(lastScripted, *runStart_ + d.when.time);
    }
    return lastScripted + kHeadlessIdleLimitNs;
}

TurnResult Session::runProgram(const ProgramStart& program, bool lastTurn) {
    // DOS starts the program with interrupts on, whatever the last one left.
    machine_.sti();
    machine_.dos().createProcess(program.commandTail);
    const std::string command =
        program.name + (program.commandTail.empty() ? "" : " " + program.commandTail);
    machine_.dos().writeConsole((promptShown_ ? "" : kPrompt) + command + "\r\n");
    promptShown_ = false;

    const Nanos start = machine_.now();
    if (!runStart_) {
        runStart_ = start;
        outputs_->captures.schedule(machine_, start);
    }
    // The program's keys are its own: those still to come when its turn is over are not
    // typed into the next one.
    auto keysLive = std::make_shared<bool>(true);
    for (const KeyEvent& event : program.keys) {
        machine_.events().schedule(start + event.time, [this, event, keysLive] {
            if (*keysLive) applyKeyEvent(machine_.keyboard(), event);
        });
    }
    machine_.setDeadline(deadlineFor(program, start));

    TurnResult result;
    try {
        machine_.runUntil(start);  // keys at time 0 are typed before the program starts
        program.run(machine_);
    } catch (const ProgramExit& exit) {
        result = {TurnEnd::Exited, exit.code};
    } catch (const RunStopped&) {
        const bool idle = !options_.stopAfter;
        result = {idle ? TurnEnd::Idle : TurnEnd::Stopped, idle ? kExitIdle : kExitStopped};
        if (idle) {
            report("stopped after " + formatSeconds(machine_.now() - start) +
                   " s of virtual time with nothing left in the key script (exit status " +
                   std::to_string(kExitIdle) + "; see --keys and --stop-after)");
        }
    } catch (const HostQuit&) {
        result = {TurnEnd::WindowClosed, kExitWindowClosed};
    } catch (const HostSignalled& s) {
        result = {TurnEnd::Signalled, 128 + s.signal};
    }
    machine_.setDeadline(-1);
    if (result.end != TurnEnd::Exited) return result;  // finish() takes the exit captures
    machine_.dos().endProcess();
    if (lastTurn) takeExitCaptures();
    // A scripted key may end the hold; the rest are dropped with the turn.
    result = holdLastScreen(program.exitHold, result.status);
    *keysLive = false;
    return result;
}

TurnResult Session::holdLastScreen(std::optional<Nanos> hold, int status) {
    if (!hold) hold = options_.exitHold;
    if (!hold && options_.headless) hold = kDefaultHeadlessExitHoldNs;
    if (hold && *hold == 0) return {TurnEnd::Exited, status};

    TurnResult result{TurnEnd::Exited, status};
    try {
        machine_.sti();  // the prompt runs with interrupts on, whatever the program left
        Nanos deadline = hold ? machine_.now() + *hold : -1;
        if (options_.stopAfter) {
            const Nanos stop = *runStart_ + *options_.stopAfter;
            deadline = deadline < 0 ? stop : std::min(deadline, stop);
        }
        machine_.setDeadline(deadline);
        // Keys typed ahead belong to the program that ended; the prompt waits for a new one.
        while (keyWaiting(machine_)) {
            Regs r;
            r.setAh(kReadKey);
            machine_.interrupt(kKeyboardServices, r);
        }
        machine_.dos().writeConsole(kPrompt);
        promptShown_ = true;
        Regs r;
        r.setAh(kReadKey);
        machine_.interrupt(kKeyboardServices, r);
    } catch (const RunStopped&) {
        // The hold is over; when --stop-after ended it, so is the run.
        if (options_.stopAfter && machine_.now() >= *runStart_ + *options_.stopAfter) {
            result.end = TurnEnd::Stopped;
        }
    } catch (const HostQuit&) {
        result.end = TurnEnd::WindowClosed;
    } catch (const HostSignalled& s) {
        result = {TurnEnd::Signalled, 128 + s.signal};
    }
    machine_.setDeadline(-1);
    return result;
}

void Session::takeExitCaptures() {
    if (exitCapturesTaken_) return;
    exitCapturesTaken_ = true;
    outputs_->captures.atExit(machine_);
    finalScreen_ = machine_.display().textSnapshot();
}

bool Session::finish(int status, std::ostream& out, bool outIsTerminal) {
    takeExitCaptures();
    // Every output that can be written is; each one that cannot is named.
    bool failed = false;
    for (const std::string& failure : outputs_->captures.failures()) {
        report(failure);
        failed = true;
    }
    const Nanos ran = machine_.now() - runStart_.value_or(0);
    for (const std::string& path : outputs_->captures.missed()) {
        report(path + " not written: the run ended at " + formatSeconds(ran) +
               " s, before its time (exit status " + std::to_string(kExitUsage) + " instead of " +
               std::to_string(status) + ")");
        failed = true;
    }
    if (outputs_->recording) {
        if (const std::optional<std::string> failure = outputs_->recording->finish(machine_)) {
            report(*failure);
            failed = true;
        } else {
            report("recorded " + outputs_->recording->path());
        }
    }

    const bool ansi = options_.finalScreen == FinalScreenMode::Ansi ||
                      (options_.finalScreen == FinalScreenMode::Auto && outIsTerminal);
    if (options_.finalScreen != FinalScreenMode::None && finalScreen_) {
        std::string reason;
        if (!writeOut(out, formatFinalScreen(*finalScreen_, ansi), reason)) {
            report("cannot write the final screen to standard output: " + reason);
            failed = true;
        }
    }
    return !failed;
}

}  // namespace pc
