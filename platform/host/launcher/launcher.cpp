#include "host/launcher/launcher.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

#include "core/machine.h"
#include "devices/keyboard.h"
#include "dos/dos.h"
#include "host/files/atomic_file.h"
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

std::string formatSeconds(Nanos ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ns / kNsPerSecond),
                  static_cast<long long>(ns % kNsPerSecond / kNsPerMs));
    return text;
}

// Fails early, before the run, for outputs that could never be written.
void checkWritable(const std::string& path) {
    AtomicFile probe(path);
    probe.discard();
}

}  // namespace

int launch(const ProgramInfo& program, std::span<const std::string> args,
           const WindowSupport* window, std::ostream& out, std::ostream& err, bool outIsTerminal) {
    HostOptions options;
    try {
        options = parseHostOptions(args);
    } catch (const UsageError& e) {
        err << program.name << ": " << e.what() << "\n";
        return kExitUsage;
    }
    if (options.help) {
        out << hostUsage(program.name);
        return 0;
    }
    ProgramInfo::Program run = program.run;
    if (!options.containerPath.empty()) {
        if (!program.withContainer) {
            err << program.name << ": --container: only selfview shows a picture container\n";
            return kExitUsage;
        }
        try {
            run = program.withContainer(options.containerPath);
        } catch (const std::exception& e) {
            err << program.name << ": --container: " << e.what() << "\n";
            return kExitUsage;
        }
    }

    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<InteractiveFrontend> interactive;
    try {
        for (const ScreenshotRequest& s : options.screenshots) checkWritable(s.path);
        for (const DumpRequest& d : options.dumps) checkWritable(d.path);
        if (!options.recordPath.empty()) recorder = Recorder::create(options.recordPath);
        if (!options.headless) {
            if (!window) {
                throw std::runtime_error(
                    "the window front-end was not built in; --headless still works");
            }
            if (!window->displayAvailable()) {
                throw std::runtime_error(
                    "cannot open a window: no display found; --headless still works");
            }
            interactive = window->open(options, program.name);
        }
    } catch (const std::exception& e) {
        err << program.name << ": " << e.what() << "\n";
        return kExitUsage;
    }

    Machine machine(MachineConfig{options.adapter});
    Captures captures(options.screenshots, options.dumps);
    FanOut sinks;
    sinks.add(&captures);
    if (recorder) sinks.add(recorder.get());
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
        try {
            machine.runUntil(start);  // keys at time 0 are typed before the program starts
            run(machine);
        } catch (const ProgramExit& exit) {
            status = exit.code;
        } catch (const RunStopped&) {
            status = kExitStopped;
            if (idleLimit) {
                err << program.name << ": stopped after " << formatSeconds(machine.now() - start)
                    << " s of virtual time with nothing left in the key script (see --keys and "
                       "--stop-after)\n";
            }
        } catch (const HostQuit&) {
            status = kExitWindowClosed;
        }
        machine.setDeadline(-1);
        captures.atExit(machine);
        for (const std::string& path : captures.missed()) {
            err << program.name << ": " << path << " not written: the run ended at "
                << formatSeconds(machine.now() - start) << " s, before its time\n";
        }
        if (recorder) {
            recorder->finish();
            err << program.name << ": recorded " << recorder->path() << "\n";
        }
    } catch (const std::exception& e) {
        err << program.name << ": " << e.what() << "\n";
        return kExitUsage;
    }

    const bool ansi = options.finalScreen == FinalScreenMode::Ansi ||
                      (options.finalScreen == FinalScreenMode::Auto && outIsTerminal);
    if (options.finalScreen != FinalScreenMode::None) {
        if (const std::optional<TextSnapshot> screen = machine.display().textSnapshot()) {
            out << formatFinalScreen(*screen, ansi);
            out.flush();
        }
    }
    return status;
}

int launchMain(const ProgramInfo& program, int argc, char** argv, const WindowSupport* window) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return launch(program, args, window, std::cout, std::cerr, isatty(STDOUT_FILENO) != 0);
}

}  // namespace pc
