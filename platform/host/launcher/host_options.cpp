#include "host/launcher/host_options.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "dos/dos.h"
#include "host/files/capture_folder.h"

namespace pc {

namespace {

// Every host option, without its dashes.
constexpr std::array<std::string_view, 15> kHostOptionNames = {
    "help",         "headless",      "keys",          "stop-after", "screenshot",
    "dump",         "record",        "adapter",       "container",  "exit-hold",
    "final-screen", "square-pixels", "integer-scale", "fullscreen", "display"};

// A host option written with one dash ("-stop-after 5") is a typo, not a DOS argument.
void refuseSingleDashHostOption(const std::string& arg) {
    if (arg.size() < 2 || arg[0] != '-' || arg[1] == '-') return;
    const size_t eq = arg.find('=');
    const std::string_view name =
        std::string_view(arg).substr(1, eq == std::string::npos ? eq : eq - 1);
    if (std::find(kHostOptionNames.begin(), kHostOptionNames.end(), name) !=
        kHostOptionNames.end()) {
        throw UsageError("unknown option " + arg + " (did you mean --" + std::string(name) +
                         "? to hand it to the program, put it after --)");
    }
}

RunMoment parseMoment(const std::string& text, const std::string& option) {
    if (text == "exit") return RunMoment{true, 0};
    try {
        return RunMoment{false, parseSeconds(text)};
    } catch (const ScriptError& e) {
        throw UsageError(option + ": " + e.what() + " or 'exit'");
    }
}

DumpKind parseDumpKind(const std::string& text) {
    if (text == "dac") return DumpKind::Dac;
    if (text == "text") return DumpKind::Text;
    if (text == "vram") return DumpKind::Vram;
    if (text == "planes") return DumpKind::Planes;
    if (text == "bda") return DumpKind::Bda;
    throw UsageError("--dump: unknown state '" + text + "' (dac, text, vram, planes or bda)");
}

// A dump of state the chosen card does not have is refused before the run.
void checkDumpsFitAdapter(const HostOptions& options) {
    const AdapterTraits& card = adapterTraits(options.adapter);
    for (const DumpRequest& d : options.dumps) {
        if (d.what == DumpKind::Dac && !card.hasDac) {
            throw UsageError("--dump dac: the " + std::string(card.name) +
                             " has no DAC (a VGA has one)");
        }
        if (d.what == DumpKind::Planes && !card.hasPlanes) {
            throw UsageError("--dump planes: the " + std::string(card.name) +
                             " has no planes (an EGA or VGA has them)");
        }
    }
}

}  // namespace

std::string HostOptions::commandTail() const {
    std::string tail;
    for (const std::string& arg : dosArgs) {
        if (!tail.empty()) tail += ' ';
        tail += arg;
    }
    return tail;
}

HostOptions parseHostOptions(std::span<const std::string> args) {
    HostOptions options;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (!optionsEnded) refuseSingleDashHostOption(arg);
            options.dosArgs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // --name=value or --name value
        std::string value;
        bool hasInlineValue = false;
        const std::string written = arg;
        if (const size_t eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInlineValue = true;
        }
        const auto takeValue = [&]() -> std::string {
            if (hasInlineValue) return value;
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            return args[++i];
        };
        const auto noValue = [&] {
            if (hasInlineValue) throw UsageError(arg + " takes no value");
        };

        if (arg == "--help") {
            noValue();
            options.help = true;
        } else if (arg == "--headless") {
            noValue();
            options.headless = true;
        } else if (arg == "--keys") {
            try {
                std::vector<KeyEvent> events = parseKeyScript(takeValue());
                options.keys.insert(options.keys.end(), events.begin(), events.end());
            } catch (const ScriptError& e) {
                throw UsageError(std::string("--keys: ") + e.what());
            }
        } else if (arg == "--stop-after") {
            try {
                options.stopAfter = parseSeconds(takeValue());
            } catch (const ScriptError& e) {
                throw UsageError(std::string("--stop-after: ") + e.what());
            }
        } else if (arg == "--screenshot") {
            const std::string v = takeValue();
            const size_t colon = v.find(':');
            if (colon == std::string::npos || colon + 1 == v.size()) {
                throw UsageError("--screenshot '" + v + "' needs T:FILE.png");
            }
            options.screenshots.push_back(
                {parseMoment(v.substr(0, colon), "--screenshot"), v.substr(colon + 1)});
        } else if (arg == "--dump") {
            const std::string v = takeValue();
            const size_t first = v.find(':');
            const size_t second = first == std::string::npos ? first : v.find(':', first + 1);
            if (second == std::string::npos || second + 1 == v.size()) {
                throw UsageError("--dump '" + v + "' needs T:WHAT:FILE");
            }
            options.dumps.push_back({parseMoment(v.substr(0, first), "--dump"),
                                     parseDumpKind(v.substr(first + 1, second - first - 1)),
                                     v.substr(second + 1)});
        } else if (arg == "--record") {
            options.recordPath = takeValue();
            if (options.recordPath.empty()) throw UsageError("--record needs a file name");
        } else if (arg == "--adapter") {
            const std::string kind = takeValue();
            const std::optional<AdapterKind> adapter = adapterKindNamed(kind);
            if (!adapter) {
                throw UsageError("--adapter: unknown kind '" + kind + "' (" + adapterKindList() +
                                 ")");
            }
            options.adapter = *adapter;
        } else if (arg == "--container") {
            if (!options.containerPath.empty()) throw UsageError("--container is given twice");
            options.containerPath = takeValue();
            if (options.containerPath.empty()) throw UsageError("--container needs a file name");
        } else if (arg == "--exit-hold") {
            if (options.exitHold) throw UsageError("--exit-hold is given twice");
            try {
                options.exitHold = parseSeconds(takeValue());
            } catch (const ScriptError& e) {
                throw UsageError(std::string("--exit-hold: ") + e.what());
            }
        } else if (arg == "--final-screen") {
            const std::string mode = takeValue();
            if (mode == "ansi") {
                options.finalScreen = FinalScreenMode::Ansi;
            } else if (mode == "text") {
                options.finalScreen = FinalScreenMode::Text;
            } else if (mode == "none") {
                options.finalScreen = FinalScreenMode::None;
            } else {
                throw UsageError("--final-screen: unknown mode '" + mode +
                                 "' (ansi, text or none)");
            }
        } else if (arg == "--square-pixels") {
            noValue();
            options.squarePixels = true;
        } else if (arg == "--integer-scale") {
            noValue();
            options.integerScaling = true;
        } else if (arg == "--fullscreen") {
            noValue();
            options.fullscreen = true;
        } else if (arg == "--display") {
            const std::string v = takeValue();
            int index = 0;
            bool ok = !v.empty() && v.size() <= 2;
            for (char c : v) {
                ok = ok && c >= '0' && c <= '9';
                if (ok) index = index * 10 + (c - '0');
            }
            if (!ok) throw UsageError("--display '" + v + "': a monitor number, 0 for the first");
            options.displayIndex = index;
        } else {
            throw UsageError("unknown option " + (arg == "--" ? written : arg) + " (see --help)");
        }
    }
    checkDumpsFitAdapter(options);
    if (const size_t length = options.commandTail().size(); length > Dos::kMaxCommandTail) {
        throw UsageError("the DOS command tail is " + std::to_string(length) +
                         " characters long; DOS takes at most " +
                         std::to_string(Dos::kMaxCommandTail));
    }
    // Events at the same time keep their written order.
    std::stable_sort(options.keys.begin(), options.keys.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.time < b.time; });
    return options;
}

std::string hostUsage(const std::string& program, const std::string& about) {
    return "usage: " + program + " [OPTIONS] [DOS-ARGS...]\n" + about +
           (about.empty() ? "" : "\n") +
           "Host options:\n"
           "  --headless               no window; virtual time runs as fast as it can\n"
           "  --keys SCRIPT            keys at virtual times: "
           "2.5:Esc,3:A,4:LShift+,5:LShift-,6:0x1C\n"
           "  --stop-after SECONDS     end the run after that much virtual time (exit status 124)\n"
           "  --screenshot T:FILE.png  save the frame shown at virtual time T or 'exit' "
           "(repeatable)\n"
           "  --dump T:WHAT:FILE       save machine state at time T or 'exit' (repeatable):\n"
           "                             dac    768 bytes, the DAC's 6-bit colours (VGA cards)\n"
           "                             text   4000 bytes of text memory: B800:0000, or\n"
           "                                    B000:0000 on hercules, mda and vga-mono\n"
           "                             vram   vga, vga-mono: A000:0000, 65536 bytes as mode 13h\n"
           "                                    reads them; every other card its whole memory:\n"
           "                                    ega 256 KiB, cga 16 KiB, hercules 64 KiB,\n"
           "                                    mda 4 KiB, the super VGA chipsets 512 KiB\n"
           "                             planes the four 64 KiB planes, plane 0 first (EGA, VGA)\n"
           "                             bda    0040:0000, 256 bytes\n"
           "  --record FILE            record every frame: .gif, or .mp4/.mkv/.webm with ffmpeg\n"
           "  --adapter KIND           display adapter of the virtual PC (default vga):\n"
           "                             vga       VGA, colour monitor\n"
           "                             ega       EGA, enhanced colour display\n"
           "                             cga       CGA, colour monitor\n"
           "                             hercules  Hercules graphics card, monochrome monitor\n"
           "                             mda       IBM monochrome display adapter\n"
           "                             vga-mono  VGA, monochrome monitor\n"
           "                             paradise, ati, trident, tseng\n"
           "                                       super VGA with that chipset and 512 KiB\n"
           "  --container FILE         selfview only: show the picture container in FILE instead\n"
           "                           of the built-in one (a leading 64-byte MZ header is "
           "skipped)\n"
           "  --exit-hold SECONDS      after the program ends, keep its last screen with the DOS\n"
           "                           prompt on view that long (a key ends it sooner); default:\n"
           "                           until a key in a window, 3 s headless; 0 ends at once\n"
           "  --final-screen MODE      ansi | text | none: the text screen printed at exit\n"
           "                           (default ansi on a terminal, text otherwise)\n"
           "  --square-pixels          window and recordings: native pixels square, not 4:3\n"
           "  --integer-scale          window: enlarge by whole multiples only\n"
           "  --fullscreen             window: start in fullscreen (Alt+Enter toggles)\n"
           "  --display N              window: open on monitor N (0, the first, by default)\n"
           "  --                       end of host options; the rest is the DOS command tail\n"
           "                           (at most 126 characters)\n"
           "Window keys: Alt+Enter fullscreen, Ctrl+F5 screenshot, Ctrl+F7 start/stop recording;\n"
           "the two save in " +
           withTilde(captureFolder(), homeDirectory()) +
           " (made when needed).\n"
           "--keys and --stop-after work in a window too. A key NAME+ presses it only, NAME-\n"
           "releases it.\n"
           "Headless runs without --stop-after end 600 virtual seconds after the last scripted "
           "key\n"
           "or capture (exit status 125), so a program left waiting for a key does not run for "
           "ever.\n"
           "Screenshots, dumps and recordings replace a file whole or not at all; a link is\n"
           "followed (it stays a link), a FIFO or a device such as /dev/stdout is written in "
           "place.\n"
           "Exit status: the program's DOS exit code; 124 after --stop-after; 125 after the idle\n"
           "limit; 130 when the window is closed or at Ctrl+C, 143 at SIGTERM (the outputs are\n"
           "still completed); 2 for a bad option, an output that cannot be\n"
           "written, or a capture the run never reached (each one named on stderr; the other\n"
           "outputs are still written).\n";
}

}  // namespace pc
