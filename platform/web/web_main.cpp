// The page's entry points: run one of the four programs with a host command line, exactly as
// its own main() would, but with the web front-end in place of the window; and check a
// command line before anything runs. page.js calls them through Module.ccall.

#include <emscripten.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/launcher/host_options.h"
#include "host/launcher/launcher.h"
#include "picshow/picshow.h"
#include "scroller/scroller.h"
#include "selfview/selfview.h"
#include "selfview_blocks.h"
#include "starshow/starshow.h"
#include "web/page_bridge.h"
#include "web/web_frontend.h"

namespace pc::web {

namespace {

// run()'s flags.
constexpr int kFlagEveryFrame = 1;

std::optional<ProgramInfo> programNamed(std::string_view name) {
    if (name == "picshow") {
        return ProgramInfo{"picshow",
                           [](Machine& m) { picshow::run(m, picshow::builtInBlocks()); }};
    }
    if (name == "scroller") {
        return ProgramInfo{"scroller",
                           [](Machine& m) { scroller::run(m, scroller::builtInBlocks()); }};
    }
    if (name == "starshow") {
        return ProgramInfo{"starshow",
                           [](Machine& m) { starshow::run(m, starshow::builtInBlocks()); }};
    }
    if (name == "selfview") {
        return ProgramInfo{"selfview",
                           [](Machine& m) { selfview::run(m, selfview::blocks::container); }};
    }
    return std::nullopt;
}

// The page hands the command line over one argument per line.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

void reportLines(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) reportToPage(line);
    }
}

}  // namespace

}  // namespace pc::web

extern "C" {

// Runs the program with the host command line in `argLines`; returns its exit status as the
// native program's would be. Every message the run has goes to the page.
EMSCRIPTEN_KEEPALIVE int artpack_web_run(const char* name, const char* argLines, int flags) {
    using namespace pc;
    using namespace pc::web;
    const std::optional<ProgramInfo> program = programNamed(name);
    if (!program) {
        reportToPage(std::string("unknown program '") + name + "'");
        return kExitUsage;
    }
    BrowserPage page;
    const WebOptions options{(flags & kFlagEveryFrame) != 0};
    const WindowSupport web{
        [] { return true; },
        [&page, options](const HostOptions&,
                         const std::string&) -> std::unique_ptr<InteractiveFrontend> {
            return std::make_unique<WebFrontend>(page, options);
        }};
    const std::vector<std::string> args = splitLines(argLines);
    std::ostringstream out, err;
    int status = kExitUsage;
    try {
        status = launch(*program, args, &web, out, err, false);
    } catch (const std::exception& e) {
        err << program->name << ": " << e.what() << "\n";
    } catch (const HostQuit&) {
        status = kExitWindowClosed;
    }
    reportLines(err.str());
    return status;
}

// Checks a host command line without running anything: 0 when it is good, else 1 with the
// problem reported to the page.
EMSCRIPTEN_KEEPALIVE int artpack_web_check(const char* argLines) {
    try {
        pc::parseHostOptions(pc::web::splitLines(argLines));
    } catch (const pc::UsageError& e) {
        pc::web::reportToPage(e.what());
        return 1;
    }
    return 0;
}

}  // extern "C"
