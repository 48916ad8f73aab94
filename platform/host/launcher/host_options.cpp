#include "host/launcher/host_options.h"

#include <algorithm>

namespace pc {

namespace {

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
    if (text == "bda") return DumpKind::Bda;
    throw UsageError("--dump: unknown state '" + text + "' (dac, text, vram or bda)");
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
            if (kind != "vga") {
                throw UsageError("--adapter: '" + kind + "' is not available (vga)");
            }
            options.adapter = AdapterKind::Vga;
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
        } else {
            throw UsageError("unknown option " + arg + " (see --help)");
        }
    }
    // Events at the same time keep their written order.
    std::stable_sort(options.keys.begin(), options.keys.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.time < b.time; });
    return options;
}

std::string hostUsage(const std::string& program) {
    return "usage: " + program +
           " [OPTIONS] [DOS-ARGS...]\n"
           "  --headless               no window; virtual time runs as fast as it can\n"
           "  --keys SCRIPT            keys at virtual times: "
           "2.5:Esc,3:A,4:LShift+,5:LShift-,6:0x1C\n"
           "  --stop-after SECONDS     end the run after that much virtual time (exit status 124)\n"
           "  --screenshot T:FILE.png  save the frame shown at virtual time T or 'exit' "
           "(repeatable)\n"
           "  --dump T:WHAT:FILE       save dac, text, vram or bda at time T or 'exit' "
           "(repeatable)\n"
           "  --record FILE            record every frame: .gif, or .mp4/.mkv/.webm with ffmpeg\n"
           "  --adapter KIND           display adapter of the virtual PC: vga\n"
           "  --final-screen MODE      ansi | text | none: the text screen printed at exit\n"
           "  --square-pixels          window: show native pixels square instead of 4:3\n"
           "  --integer-scale          window: enlarge by whole multiples only\n"
           "  --fullscreen             window: start in fullscreen (Alt+Enter toggles)\n"
           "  --                       end of host options; the rest is the DOS command tail\n"
           "Window keys: Alt+Enter fullscreen, Ctrl+F5 screenshot, Ctrl+F7 start/stop recording.\n"
           "Headless runs without --stop-after end 600 virtual seconds after the last scripted "
           "key\n"
           "or capture, so a program left waiting for a key does not run for ever.\n"
           "Exit status: the program's DOS exit code; 124 after --stop-after (or that limit); 130\n"
           "when the window is closed; 2 for a bad option or an output that cannot be written.\n";
}

}  // namespace pc
