// scroller-blocks' settings reader on any text, then the configuration block built from the
// settings and a short valid scroll text, which checks every limit the intro trusts: each
// refuses with an InputError or succeeds, with no fault the sanitizers see.

#include <cstdint>

#include "content/input_error.h"
#include "fuzz_support.h"
#include "scroller/intro_blocks.h"
#include "scroller/scroll_text_source.h"
#include "scroller/settings.h"

namespace {

constexpr const char* kShortScrollText = "HELLO {SPEED_UP}{SLOW_DOWN}{RESTART}";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scroller_tool::Settings settings;
    try {
        // The exit screen a setting names is only read by the tool's main(), never here.
        settings =
            scroller_tool::parseSettings(fuzz::textOf(data, size), "settings.txt", "/nonexistent");
    } catch (const content::InputError&) {
        return 0;
    }
    const scroller_tool::ScrollTextSource text =
        scroller_tool::parseScrollText(kShortScrollText, "scroll.txt");
    try {
        scroller_tool::buildIntroConfig(settings, text, scroller_tool::defaultExitScreen());
    } catch (const content::InputError&) {
    }
    return 0;
}
