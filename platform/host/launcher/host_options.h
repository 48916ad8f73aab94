#pragma once
// The host command line that every program shares:
//   PROGRAM [OPTIONS] [DOS-ARGS...]

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/machine.h"
#include "host/launcher/key_script.h"

namespace pc {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A moment of the run: virtual seconds since the program started, or the program's end.
struct RunMoment {
    bool atExit = false;
    Nanos time = 0;
};

enum class DumpKind { Dac, Text, Vram, Planes, Bda };

struct ScreenshotRequest {
    RunMoment when;
    std::string path;
};

struct DumpRequest {
    RunMoment when;
    DumpKind what = DumpKind::Dac;
    std::string path;
};

// How long a headless run keeps the last screen after the program ends (it shows in a
// recording).
constexpr Nanos kDefaultHeadlessExitHoldNs = 3 * kNsPerSecond;

enum class FinalScreenMode { Auto, Ansi, Text, None };

struct HostOptions {
    bool help = false;
    bool headless = false;
    std::vector<KeyEvent> keys;
    std::optional<Nanos> stopAfter;
    std::vector<ScreenshotRequest> screenshots;
    std::vector<DumpRequest> dumps;
    std::string recordPath;
    AdapterKind adapter = AdapterKind::Vga;
    std::string containerPath;  // selfview only: a picture container to run with
    FinalScreenMode finalScreen = FinalScreenMode::Auto;
    bool squarePixels = false;
    bool integerScaling = false;
    bool fullscreen = false;
    int displayIndex = 0;  // the monitor the window opens on, counted from 0
    // After the program ends, how long its last screen (with the DOS prompt) stays on view;
    // unset: until a key in a window, kDefaultHeadlessExitHoldNs headless.
    std::optional<Nanos> exitHold;
    std::vector<std::string> dosArgs;

    // The DOS command tail: DOS-ARGS joined with single spaces.
    std::string commandTail() const;
};

// Throws UsageError with a one-line message naming what is wrong.
HostOptions parseHostOptions(std::span<const std::string> args);

// The usage text printed by --help; `about` says what the program shows and what ends it.
std::string hostUsage(const std::string& program, const std::string& about = {});

}  // namespace pc
