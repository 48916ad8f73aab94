// The host command line every program shares, on any arguments (the input split at NUL and
// newline bytes): it is refused with a UsageError or gives options the run can rely on; the
// capture plan is then checked as the launcher checks it before a run (it only looks at the
// file system, never writes to it).

#include <cstdint>

#include "dos/dos.h"
#include "fuzz_support.h"
#include "host/launcher/captures.h"
#include "host/launcher/host_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> arguments = fuzz::argumentsOf(data, size);
    pc::HostOptions options;
    try {
        options = pc::parseHostOptions(arguments);
    } catch (const pc::UsageError&) {
        return 0;
    }
    fuzz::require(options.commandTail().size() <= pc::Dos::kMaxCommandTail,
                  "a command tail longer than DOS takes");
    for (const pc::ScreenshotRequest& shot : options.screenshots) {
        fuzz::require(!shot.path.empty(), "a screenshot without a file");
    }
    for (const pc::DumpRequest& dump : options.dumps) {
        fuzz::require(!dump.path.empty(), "a dump without a file");
    }
    try {
        pc::checkCapturePlan(options);
    } catch (const pc::UsageError&) {
    }
    return 0;
}
