// The --keys parser on any text: a script is refused with a ScriptError or gives events no
// later than the longest run, each with a step to take.

#include <cstdint>

#include "fuzz_support.h"
#include "host/launcher/key_script.h"

namespace {

constexpr pc::Nanos kLongestRunNs = 10'000'000 * pc::kNsPerSecond;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script = fuzz::textOf(data, size);
    std::vector<pc::KeyEvent> events;
    try {
        events = pc::parseKeyScript(script);
    } catch (const pc::ScriptError&) {
        return 0;
    }
    for (const pc::KeyEvent& event : events) {
        fuzz::require(event.time >= 0 && event.time <= kLongestRunNs, "an event out of time");
        fuzz::require(!event.steps.empty(), "an event without a step");
    }
    return 0;
}
