#include "host/launcher/launcher.h"

#include <unistd.h>

#include <iostream>
#include <vector>

#include "host/files/visible_text.h"
#include "host/launcher/session.h"
#include "host/launcher/stop_signals.h"

namespace pc {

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
        if (!writeOut(out, hostUsage(program.name, program.about), reason)) {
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

    std::unique_ptr<Session> session;
    try {
        session = Session::open(options, window, program.name, err);
    } catch (const std::exception& e) {
        report(e.what());
        return kExitUsage;
    }
    StopSignals stopSignals;
    TurnResult result;
    try {
        result = session->runProgram(
            ProgramStart{program.name, run, options.commandTail(), options.keys, std::nullopt},
            true);
    } catch (const std::exception& e) {
        report(e.what());
        return kExitUsage;
    }
    const bool ok = session->finish(result.status, out, outIsTerminal);
    return ok ? result.status : kExitUsage;
}

int launchMain(const ProgramInfo& program, int argc, char** argv, const WindowSupport* window) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return launch(program, args, window, std::cout, std::cerr, isatty(STDOUT_FILENO) != 0);
}

}  // namespace pc
