#include "show/show_runner.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "host/files/visible_text.h"
#include "host/launcher/session.h"
#include "host/launcher/stop_signals.h"
#include "show/show_list.h"

namespace show {

namespace {

constexpr const char* kName = "artpack-show";
// Each closing screen stays this long unless the list or --exit-hold says otherwise, so an
// unattended show moves on by itself.
constexpr pc::Nanos kDefaultShowHoldNs = 5 * pc::kNsPerSecond;
constexpr std::streamsize kMaxListBytes = 1 << 20;

struct ShowOptions {
    pc::HostOptions host;
    bool loopForever = false;
    int passes = 1;
    std::string listPath;  // empty: the built-in list
};

bool allDigits(const std::string& text) {
    return !text.empty() && text.size() <= 9 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

ShowOptions parseShowOptions(std::span<const std::string> args) {
    ShowOptions show;
    std::vector<std::string> hostArgs;
    bool loopGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            hostArgs.insert(hostArgs.end(), args.begin() + static_cast<std::ptrdiff_t>(i),
                            args.end());
            break;
        }
        if (arg != "--loop" && !arg.starts_with("--loop=")) {
            hostArgs.push_back(arg);
            continue;
        }
        if (loopGiven) throw pc::UsageError("--loop is given twice");
        loopGiven = true;
        std::optional<std::string> count;
        if (arg.starts_with("--loop=")) {
            count = arg.substr(7);
        } else if (i + 1 < args.size() && allDigits(args[i + 1])) {
            count = args[++i];
        }
        if (!count) {
            show.loopForever = true;
        } else if (!allDigits(*count) || std::stoi(*count) < 1) {
            throw pc::UsageError("--loop '" + *count + "': a number of times, 1 or more");
        } else {
            show.passes = std::stoi(*count);
        }
    }
    show.host = pc::parseHostOptions(hostArgs);
    if (!show.host.keys.empty()) {
        throw pc::UsageError("--keys: each program's keys go on its line of the show list");
    }
    if (!show.host.containerPath.empty()) {
        throw pc::UsageError("--container: give it on selfview's line of the show list");
    }
    if (show.host.dosArgs.size() > 1) {
        throw pc::UsageError("one show list at most (given: " + show.host.dosArgs[0] + " and " +
                             show.host.dosArgs[1] + ")");
    }
    if (!show.host.dosArgs.empty()) show.listPath = show.host.dosArgs[0];
    show.host.dosArgs.clear();
    if (show.loopForever && show.host.headless && !show.host.stopAfter) {
        throw pc::UsageError("a headless show that loops for ever needs --stop-after");
    }
    if (!show.host.exitHold) show.host.exitHold = kDefaultShowHoldNs;
    return show;
}

std::string readList(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        throw std::runtime_error("cannot read the show list " + path + ": " + std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) {
        throw std::runtime_error("the show list " + path + " is a folder, not a file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the show list " + path);
    std::string text(static_cast<size_t>(kMaxListBytes) + 1, '\0');
    in.read(text.data(), kMaxListBytes + 1);
    if (in.bad()) throw std::runtime_error("cannot read the show list " + path);
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > static_cast<size_t>(kMaxListBytes)) {
        throw std::runtime_error("the show list " + path + " is larger than 1 MiB");
    }
    return text;
}

// The programs to start, with their containers read: everything is checked before the
// show begins.
std::vector<pc::ProgramStart> prepare(const std::vector<ShowEntry>& entries,
                                      const std::string& listName,
                                      std::span<const pc::ProgramInfo> programs) {
    std::vector<pc::ProgramStart> starts;
    for (const ShowEntry& entry : entries) {
        const pc::ProgramInfo* program = nullptr;
        for (const pc::ProgramInfo& candidate : programs) {
            if (candidate.name == entry.program) program = &candidate;
        }
        pc::ProgramInfo::Program run = program->run;
        if (!entry.containerPath.empty()) {
            const std::string where = listName + ":" + std::to_string(entry.line) + ": ";
            if (!program->withContainer) {
                throw std::runtime_error(where +
                                         "--container: only selfview shows a picture "
                                         "container");
            }
            try {
                run = program->withContainer(entry.containerPath);
            } catch (const std::exception& e) {
                throw std::runtime_error(where + "--container: " + e.what());
            }
        }
        starts.push_back({entry.program, run, entry.commandTail, entry.keys, entry.exitHold});
    }
    return starts;
}

}  // namespace

int runShow(std::span<const std::string> args, std::span<const pc::ProgramInfo> collection,
            const pc::WindowSupport* window, std::ostream& out, std::ostream& err,
            bool outIsTerminal) {
    const auto report = [&](const std::string& message) {
        err << kName << ": " << pc::visibleText(message) << "\n";
        err.flush();
    };
    ShowOptions show;
    std::vector<pc::ProgramStart> programs;
    std::unique_ptr<pc::Session> session;
    try {
        show = parseShowOptions(args);
        if (show.host.help) {
            std::string reason;
            if (!pc::writeOut(out, showUsage(), reason)) {
                report("cannot write the help to standard output: " + reason);
                return pc::kExitUsage;
            }
            return 0;
        }
        std::vector<std::string> names;
        for (const pc::ProgramInfo& program : collection) names.push_back(program.name);
        const std::string listName = show.listPath.empty() ? "built-in list" : show.listPath;
        const std::string text =
            show.listPath.empty() ? std::string(builtInShowList()) : readList(show.listPath);
        const std::vector<ShowEntry> entries = parseShowList(text, listName, names);
        programs = prepare(entries, listName, collection);
        for (const ShowEntry& entry : entries) {
            if (const std::optional<std::string> note = pc::farTimeNote(entry.keys, {}, {})) {
                report(listName + ":" + std::to_string(entry.line) + ": " + *note);
            }
        }
        session = pc::Session::open(show.host, window, kName, err);
    } catch (const std::exception& e) {
        report(e.what());
        return pc::kExitUsage;
    }

    pc::StopSignals stopSignals;
    int status = 0;
    try {
        bool ended = false;
        for (int pass = 0; !ended && (show.loopForever || pass < show.passes); ++pass) {
            for (size_t i = 0; !ended && i < programs.size(); ++i) {
                const bool last =
                    !show.loopForever && pass + 1 == show.passes && i + 1 == programs.size();
                const pc::TurnResult turn = session->runProgram(programs[i], last);
                ended = turn.end != pc::TurnEnd::Exited;
                status = turn.end == pc::TurnEnd::Stopped ? pc::kExitStopped : turn.status;
            }
        }
    } catch (const std::exception& e) {
        report(e.what());
        return pc::kExitUsage;
    }
    return session->finish(status, out, outIsTerminal) ? status : pc::kExitUsage;
}

std::string showUsage() {
    return std::string("usage: ") + kName +
           " [OPTIONS] [LIST]\n"
           "Plays the programs of a show list one after another on one virtual PC, in one\n"
           "window (or headless), as a batch file would: each closing screen stays on view\n"
           "with the DOS prompt, then the next program is typed at that prompt. Without a\n"
           "LIST it plays the whole collection. The show ends after the list (or its last\n"
           "loop), when the window is closed, at Ctrl+C, or at --stop-after.\n"
           "\n"
           "LIST: a text file, one program a line, '#' for comments:\n"
           "  PROGRAM [DOS-ARGS...] [--keys SCRIPT] [--exit-hold SECONDS] [--container FILE]\n"
           "  e.g.  scroller --keys 40:Esc --exit-hold 8\n"
           "        selfview /W10\n"
           "  Key times count from that program's start; a closing screen stays 5 s unless\n"
           "  the line or --exit-hold says otherwise, or until a key.\n"
           "\n"
           "Options:\n"
           "  --loop [N]               play the list N times, or for ever without N\n"
           "  --exit-hold SECONDS      how long each closing screen stays (default 5)\n"
           "  --headless, --stop-after, --screenshot, --dump, --record, --adapter,\n"
           "  --final-screen, --square-pixels, --integer-scale, --fullscreen, --display\n"
           "                           as for the programs (times count from the show's start;\n"
           "                           'exit' is the end of the last program)\n"
           "Exit status: the last program's exit code; 124 after --stop-after; 125 when a\n"
           "headless program waited for a key that never came; 130 when the window is closed\n"
           "or at Ctrl+C, 143 at SIGTERM; 2 for a bad option or show list (nothing is started).\n";
}

}  // namespace show
