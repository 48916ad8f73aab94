#include "host/launcher/launcher.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include "core/machine.h"
#include "devices/keyboard.h"
#include "dos/dos.h"
#include "host/files/atomic_file.h"
#include "host/files/visible_text.h"
#include "host/launcher/captures.h"
#include "host/launcher/final_screen.h"
#include "host/recording/recorder.h"
#include "video/display_adapter.h"

namespace pc {

namespace {

// Hands each frame to every sink that wants it.
class FanOut : public FrameSink {
  public:
    void add(FrameSink* sink) { sinks_.push_back(sink); }
    bool wantsFrame(int64_t frameTimeNs, int64_t nextFrameTimeNs) override {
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
    void finalise() { wanted_.assign(sinks_.size(), false); }

  private:
    std::vector<FrameSink*> sinks_;
    std::vector<bool> wanted_;
};

// A recording that fails during the run stops there; the run and the other captures go on,
// and the failure is reported at the end.
class GuardedRecorder : public FrameSink {
  public:
    explicit GuardedRecorder(Recorder& recorder) : recorder_(recorder) {}
    bool wantsFrame(int64_t frameTimeNs, int64_t nextFrameTimeNs) override {
        return !failure_ && recorder_.wantsFrame(frameTimeNs, nextFrameTimeNs);
    }
    void present(const Frame& frame) override {
        if (failure_) return;
        try {
            recorder_.present(frame);
        } catch (const std::exception& e) {
            failure_ = e.what();
        }
    }
    // Completes the file, first with the screen as it stands when nothing else was shown;
    // returns the failure, if any.
    std::optional<std::string> finish(Machine& machine) {
        if (failure_) return failure_;
        try {
            if (recorder_.framesSeen() == 0) {
                Frame frame;
                machine.display().render(frame);
                frame.timeNs = machine.now();
                recorder_.wantsFrame(frame.timeNs, -1);
                recorder_.present(frame);
            }
            recorder_.finish();
        } catch (const std::exception& e) {
            failure_ = e.what();
        }
        return failure_;
    }

  private:
    Recorder& recorder_;
    std::optional<std::string> failure_;
};

// Writes to standard output; false (with the reason) when it did not all get there.
bool writeOut(std::ostream& out, const std::string& text, std::string& reason) {
    errno = 0;
    out << text;
    out.flush();
    if (out.good()) return true;
    reason = errno != 0 ? std::strerror(errno) : "the write failed";
    return false;
}

}  // namespace

int launch(const ProgramInfo& program, std::span<const std::string> args,
           const WindowSupport* window, std::ostream& out, std::ostream& err, bool outIsTerminal) {
    // One line on stderr per problem, with whatever it quotes made visible.
    const auto report = [&](const std::string& message) {
        err << program.name << ": " << visibleText(message) << "\n";
        err.flush();
    };
    HostOptions options;
    try {
        options = parseHostOptions(args);
    } catch (const UsageError& e) {
        report(e.what());
        return kExitUsage;
    }
    if (options.help) {
        std::string reason;
        if (!writeOut(out, hostUsage(program.name), reason)) {
            report("cannot write the help to standard output: " + reason);
            return kExitUsage;
        }
        return 0;
    }
    ProgramInfo::Program run = program.run;
    if (!options.containerPath.empty()) {
        if (!program.withContainer) {
            report("--container: only selfview shows a picture container");
            return kExitUsage;
        }
        try {
            run = program.withContainer(options.containerPath);
        } catch (const std::exception& e) {
            report(std::string("--container: ") + e.what());
            return kExitUsage;
        }
    }

    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<InteractiveFrontend> interactive;
    try {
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
        // Last, as a FIFO waits here for its reader.
        if (!options.recordPath.empty()) recorder = Recorder::create(options.recordPath);
        if (!options.headless) interactive = window->open(options, program.name);
    } catch (const std::exception& e) {
        report(e.what());
        return kExitUsage;
    }

    Machine machine(MachineConfig{options.adapter});
    Captures captures(options.screenshots, options.dumps);
    std::optional<GuardedRecorder> recording;
    FanOut sinks;
    sinks.add(&captures);
    if (recorder) sinks.add(&recording.emplace(*recorder));
    if (interactive) sinks.add(interactive.get());
    sinks.finalise();
    machine.setFrameSink(&sinks);
    if (interactive) machine.setInputSource(interactive.get());

    // The DOS screen the program is started from: its name typed at the prompt.
    const std::string tail = options.commandTail();
    machine.dos().createProcess(tail);
    machine.dos().writeConsole("C:\\>" + program.name + (tail.empty() ? "" : " " + tail) + "\r\n");

    const Nanos start = machine.now();
    for (const KeyEvent& event : options.keys) {
        machine.events().schedule(start + event.time,
                                  [&machine, event] { applyKeyEvent(machine.keyboard(), event); });
    }
    captures.schedule(machine, start);
    // A headless run has nobody at the keyboard: once the script and the captures are done,
    // give the program a while to finish by itself, then stop rather than wait for ever.
    bool idleLimit = false;
    if (options.stopAfter) {
        machine.setDeadline(start + *options.stopAfter);
    } else if (options.headless) {
        Nanos lastScripted = 0;
        for (const KeyEvent& event : options.keys)
            lastScripted = std::max(lastScripted, event.time);
        for (const ScreenshotRequest& s : options.screenshots) {
            if (!s.when.atExit) lastScripted = std::max(lastScripted, s.when.time);
        }
        for (const DumpRequest& d : options.dumps) {
            if (!d.when.atExit) lastScripted = std::max(lastScripted, d.when.time);
        }
        machine.setDeadline(start + lastScripted + kHeadlessIdleLimitNs);
        idleLimit = true;
    }

    int status = 0;
    try {
        machine.runUntil(start);  // keys at time 0 are typed before the program starts
        run(machine);
    } catch (const ProgramExit& exit) {
        status = exit.code;
    } catch (const RunStopped&) {
        status = kExitStopped;
        if (idleLimit) {
            status = kExitIdle;
            report("stopped after " + formatSeconds(machine.now() - start) +
                   " s of virtual time with nothing left in the key script (exit status " +
                   std::to_string(kExitIdle) + "; see --keys and --stop-after)");
        }
    } catch (const HostQuit&) {
        status = kExitWindowClosed;
    } catch (const std::exception& e) {
        report(e.what());
        return kExitUsage;
    }
    machine.setDeadline(-1);

    // Every output that can be written is; each one that cannot is named, and the run then
    // ends with kExitUsage.
    bool failed = false;
    captures.atExit(machine);
    for (const std::string& failure : captures.failures()) {
        report(failure);
        failed = true;
    }
    for (const std::string& path : captures.missed()) {
        report(path + " not written: the run ended at " + formatSeconds(machine.now() - start) +
               " s, before its time (exit status " + std::to_string(kExitUsage) + " instead of " +
               std::to_string(status) + ")");
        failed = true;
    }
    if (recording) {
        if (const std::optional<std::string> failure = recording->finish(machine)) {
            report(*failure);
            failed = true;
        } else {
            report("recorded " + recorder->path());
        }
    }

    const bool ansi = options.finalScreen == FinalScreenMode::Ansi ||
                      (options.finalScreen == FinalScreenMode::Auto && outIsTerminal);
    if (options.finalScreen != FinalScreenMode::None) {
        if (const std::optional<TextSnapshot> screen = machine.display().textSnapshot()) {
            std::string reason;
            if (!writeOut(out, formatFinalScreen(*screen, ansi), reason)) {
                report("cannot write the final screen to standard output: " + reason);
                failed = true;
            }
        }
    }
    return failed ? kExitUsage : status;
}

int launchMain(const ProgramInfo& program, int argc, char** argv, const WindowSupport* window) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return launch(program, args, window, std::cout, std::cerr, isatty(STDOUT_FILENO) != 0);
}

}  // namespace pc
