// scroller-blocks' scroll-text reader on any text, then the configuration block built from it
// with the shipped settings, which checks every limit the intro trusts: each refuses with an
// InputError or succeeds, with no fault the sanitizers see.

#include <cstdint>

#include "content/input_error.h"
#include "fuzz_support.h"
#include "scroller/intro_blocks.h"
#include "scroller/scroll_text_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scroller_tool::ScrollTextSource text;
    try {
        text = scroller_tool::parseScrollText(fuzz::textOf(data, size), "scroll.txt");
    } catch (const content::InputError&) {
        return 0;
    }
    try {
        scroller_tool::buildIntroConfig(scroller_tool::Settings{}, text,
                                        scroller_tool::defaultExitScreen());
    } catch (const content::InputError&) {
    }
    return 0;
}
