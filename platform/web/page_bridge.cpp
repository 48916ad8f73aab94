/*
 * Implements BrowserPage by calling JavaScript bodies defined here with EM_JS, which reach the
 * object the page installs as Module.artpackPage. Page times arrive as milliseconds and are scaled
 * to Nanos. Frames are turned from palette indexes into RGBA words held in rgba_, then handed over
 * as a view of the WebAssembly heap. A key event comes back as its code written into a buffer plus
 * one int packing its kind and flags. nextAnimationFrame suspends the whole C++ stack through
 * Asyncify until the page resolves its promise.
 */
#include "web/page_bridge.h"

#include <emscripten.h>

#include <array>

// The page's functions (page.js, Module.artpackPage). Times are milliseconds as the page
// has them.
EM_JS(double, artpack_page_clock_ms, (), { return performance.now(); });

// Unwinds the WebAssembly stack (ASYNCIFY) and resumes it at the next animation frame.
EM_ASYNC_JS(double, artpack_page_next_animation_frame_ms, (),
            { return await Module.artpackPage.nextAnimationFrame(); });

// subarray is a view of wasm memory, not a copy; it covers width * height * 4 bytes starting at
// rgba.
EM_JS(void, artpack_page_show,
      (const uint8_t* rgba, int width, int height, int aspectW, int aspectH), {
          Module.artpackPage.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                                  aspectW, aspectH);
      });

// Writes the next key event's code into `code` and returns its kind and flags (0: none).
EM_JS(int, artpack_page_next_key, (char* code, int capacity), {
    const event = Module.artpackPage.nextKey();
    if (!event) return 0;
    stringToUTF8(event.code, code, capacity);
    return event.kind | (event.repeat ? 4 : 0) | (event.ctrl ? 8 : 0) | (event.alt ? 16 : 0);
});

// Returns 1 or 0 so the C++ side receives an int rather than a JavaScript boolean.
EM_JS(int, artpack_page_stop_requested, (), { return Module.artpackPage.stopRequested() ? 1 : 0; });

EM_JS(void, artpack_page_report, (const char* line),
      { Module.artpackPage.report(UTF8ToString(line)); });

namespace pc::web {

namespace {

// The cast truncates toward zero: for example, 16.5 ms becomes 16,500,000 ns.
constexpr Nanos msToNs(double ms) {
    return static_cast<Nanos>(ms * static_cast<double>(kNsPerMs));
}

// The kinds and flags artpack_page_next_key packs into its result.
constexpr int kKeyKindMask = 3;
// The kind takes the low two bits, where 0 means no event; the flags sit above them, in bits of
// value 4, 8 and 16.
constexpr int kKeyDown = 1;
constexpr int kKeyUp = 2;
constexpr int kKeyFocusLost = 3;
constexpr int kKeyRepeat = 4;
constexpr int kKeyCtrl = 8;
constexpr int kKeyAlt = 16;
// Longer than every DOM key code.
constexpr int kKeyCodeCapacity = 64;

}  // namespace

Nanos BrowserPage::clockNs() {
    return msToNs(artpack_page_clock_ms());
}

Nanos BrowserPage::nextAnimationFrame() {
    return msToNs(artpack_page_next_animation_frame_ms());
}

void BrowserPage::show(const Frame& frame) {
    std::array<uint32_t, 256> colors;
    for (size_t i = 0; i < colors.size(); ++i) {
        const Rgb& c = frame.palette[i];
        // WebAssembly is little-endian, so this word is laid out in memory as the bytes R, G, B,
        // A. For example, red (255, 0, 0) becomes 0xFF0000FF.
        colors[i] = 0xFF000000u | (uint32_t{c.b} << 16) | (uint32_t{c.g} << 8) | c.r;
    }
    // rgba_ persists between frames, so resizing it reuses its storage.
    rgba_.resize(frame.pixels.size());
    for (size_t i = 0; i < frame.pixels.size(); ++i) rgba_[i] = colors[frame.pixels[i]];
    artpack_page_show(reinterpret_cast<const uint8_t*>(rgba_.data()), frame.width, frame.height,
                      frame.displayAspectW, frame.displayAspectH);
}

std::optional<DomKeyEvent> BrowserPage::nextKey() {
    // Zero-filled, so the code reads as an empty string when the page writes nothing.
    std::array<char, kKeyCodeCapacity> code{};
    const int packed = artpack_page_next_key(code.data(), kKeyCodeCapacity);
    DomKeyEvent event;
    switch (packed & kKeyKindMask) {
        case kKeyDown:
            event.kind = DomKeyEvent::Kind::Down;
            break;
        case kKeyUp:
            event.kind = DomKeyEvent::Kind::Up;
            break;
        case kKeyFocusLost:
            event.kind = DomKeyEvent::Kind::FocusLost;
            break;
        // A kind of 0 means the queue was empty.
        default:
            return std::nullopt;
    }
    event.code = code.data();
    event.repeat = (packed & kKeyRepeat) != 0;
    event.ctrl = (packed & kKeyCtrl) != 0;
    event.alt = (packed & kKeyAlt) != 0;
    return event;
}

bool BrowserPage::stopRequested() {
    return artpack_page_stop_requested() != 0;
}

void reportToPage(const std::string& line) {
    // c_str() stays valid throughout, because the page call runs synchronously.
    artpack_page_report(line.c_str());
}

}  // namespace pc::web
