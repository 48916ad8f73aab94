#pragma once
// Page keys to the window's key table. A browser names each physical key by its DOM
// KeyboardEvent.code ("KeyA", "ArrowUp", "NumpadEnter"), independent of the layout, just as
// SDL names it by its USB usage; this maps the one to the other, and the window's table in
// window/scancode_map.h takes it on to scan code set 1, so the page and the window send the
// same scan codes for the same key.

#include <optional>
#include <string_view>

#include "window/scancode_map.h"

namespace pc::web {

// The window key (SDL scancode number) of a DOM key code, or nothing for codes a PC keyboard
// does not have (media keys, "Fn", "Unidentified").
std::optional<window::SdlScancode> windowKeyForDomCode(std::string_view code);

}  // namespace pc::web
