#pragma once
// What the window tests on a real X server share: a four-colour test frame, a key recorder,
// and a fixture with one X connection that drives the front-end frame by frame and looks at
// the screen, the windows and the pointer from outside.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/frontend.h"
#include "window/window_frontend.h"

// Xlib last: its macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace pc::xvfb {

constexpr Nanos kPeriodNs = 14'268'123;

struct KeyEvent {
    bool down;
    ScanKey key;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

class RecordingKeys : public KeySink {
  public:
    void keyDown(ScanKey key) override { events.push_back({true, key}); }
    void keyUp(ScanKey key) override { events.push_back({false, key}); }
    std::vector<KeyEvent> events;
};

inline const Rgb kQuadrant[4] = {{200, 30, 40}, {20, 180, 60}, {10, 40, 220}, {250, 250, 120}};
inline const Rgb kBlack{0, 0, 0};

// 320x200 in four coloured quadrants (top left, top right, bottom left, bottom right).
inline Frame quadrantFrame() {
    Frame f;
    f.width = 320;
    f.height = 200;
    f.pixels.resize(320 * 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) f.pixels[y * 320 + x] = 1 + (x >= 160) + 2 * (y >= 100);
    }
    for (int i = 0; i < 4; ++i) f.palette[1 + i] = kQuadrant[i];
    return f;
}

// Sets HOME for a while and puts it back afterwards.
class HomeVariable {
  public:
    explicit HomeVariable(const std::string& value) {
        if (const char* old = std::getenv("HOME")) saved_ = old;
        ::setenv("HOME", value.c_str(), 1);
    }
    ~HomeVariable() {
        if (saved_) {
            ::setenv("HOME", saved_->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
    }
    HomeVariable(const HomeVariable&) = delete;
    HomeVariable& operator=(const HomeVariable&) = delete;

  private:
    std::optional<std::string> saved_;
};

// SDL's renderer loads the OpenGL libraries and Mesa's driver for a window and unloads them
// again when the window closes. What they keep allocated is then reported by LeakSanitizer
// with frames of no module ("<unknown module>"), which no suppression can match. Loading them
// here once more, never to be unloaded, keeps their names on those frames, so that
// tests/lsan.supp can leave them out and leak checking stays on for everything of ours.
inline void keepOpenGlLoaded() {
    constexpr int kFlags = RTLD_NOW | RTLD_NODELETE;
    dlopen("libGL.so.1", kFlags);
    void* glx = dlopen("libGLX_mesa.so.0", kFlags);
    link_map* map = nullptr;
    if (!glx || dlinfo(glx, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return;
    // The drivers live in dri/ beside Mesa's GLX library (the software one on a virtual X
    // server).
    const std::filesystem::path dri = std::filesystem::path(map->l_name).parent_path() / "dri";
    dlopen((dri / "swrast_dri.so").c_str(), kFlags);
}

class WindowOnX : public ::testing::Test {
  protected:
    // One connection for the whole suite, opened before any window: an X server that has
    // just lost its last client resets, and refuses connections meanwhile.
    static void SetUpTestSuite() {
        keepOpenGlLoaded();
        display_ = XOpenDisplay(nullptr);
        available_ = display_ && WindowFrontend::displayAvailable();
    }
    static void TearDownTestSuite() {
        if (display_) XCloseDisplay(display_);
        display_ = nullptr;
    }
    void SetUp() override {
        if (!available_) GTEST_SKIP() << "no display to open a window on";
        x_ = display_;
    }

    // Runs `frames` retraces of the frame through the front-end.
    void run(WindowFrontend& window, const Frame& frame, int frames) {
        for (int i = 0; i < frames; ++i) {
            Frame f = frame;
            f.timeNs = now_;
            if (window.wantsFrame(now_, now_ + kPeriodNs)) window.present(f);
            window.pollHost(now_, keys_);
            now_ += kPeriodNs;
        }
    }

    // Runs frames until `done` holds, for a few seconds at most (the X server maps, moves and
    // resizes windows in its own time). Returns whether it came to hold.
    template <typename Done>
    bool runUntil(WindowFrontend& window, const Frame& frame, Done done) {
        for (int frames = 0; frames < 300; ++frames) {
            if (done()) return true;
            run(window, frame, 1);
        }
        return done();
    }

    Rgb screenPixel(int x, int y) {
        XImage* image = XGetImage(x_, DefaultRootWindow(x_), x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        Visual* v = DefaultVisual(x_, DefaultScreen(x_));
        auto channel = [p](unsigned long mask) {
            int shift = 0;
            while (!((mask >> shift) & 1)) ++shift;
            return static_cast<uint8_t>((p & mask) >> shift);
        };
        return {channel(v->red_mask), channel(v->green_mask), channel(v->blue_mask)};
    }

    // The X window the front-end opened, found by the start of its title.
    Window findWindow(const char* title) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(x_, children[i], &name) && name) {
                if (std::string(name).rfind(title, 0) == 0) found = children[i];
                XFree(name);
            }
        }
        if (children) XFree(children);
        return found;
    }

    std::string windowTitle(Window w) {
        char* name = nullptr;
        std::string title;
        if (XFetchName(x_, w, &name) && name) {
            title = name;
            XFree(name);
        }
        return title;
    }

    // Where the window is on the screen, as the X server has it.
    window::Rect windowGeometry(Window w) {
        XWindowAttributes attrs{};
        XGetWindowAttributes(x_, w, &attrs);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(x_, w, DefaultRootWindow(x_), 0, 0, &x, &y, &child);
        return {x, y, attrs.width, attrs.height};
    }

    int screenWidth() { return DisplayWidth(x_, DefaultScreen(x_)); }
    int screenHeight() { return DisplayHeight(x_, DefaultScreen(x_)); }

    void movePointer(int x, int y) {
        XWarpPointer(x_, 0, DefaultRootWindow(x_), 0, 0, 0, 0, x, y);
        XFlush(x_);
    }

    // Whether the pointer shows on screen: its current image has a pixel that is not fully
    // transparent. Empty when the server cannot tell (no XFIXES).
    std::optional<bool> pointerShown() {
        int event = 0, error = 0;
        if (!XFixesQueryExtension(x_, &event, &error)) return std::nullopt;
        XFixesCursorImage* image = XFixesGetCursorImage(x_);
        if (!image) return std::nullopt;
        bool seen = false;
        for (int i = 0; i < image->width * image->height && !seen; ++i) {
            seen = (image->pixels[i] >> 24) != 0;
        }
        XFree(image);
        return seen;
    }

    void sendKey(Window w, KeySym sym, bool press, unsigned state) {
        XEvent e{};
        e.xkey.type = press ? KeyPress : KeyRelease;
        e.xkey.display = x_;
        e.xkey.window = w;
        e.xkey.root = DefaultRootWindow(x_);
        e.xkey.time = ++xtime_;
        e.xkey.state = state;
        e.xkey.keycode = XKeysymToKeycode(x_, sym);
        e.xkey.same_screen = True;
        XSendEvent(x_, w, True, press ? KeyPressMask : KeyReleaseMask, &e);
        XFlush(x_);
    }

    // Presses and releases `sym` with a modifier key held around it.
    void sendChord(Window w, KeySym modifier, unsigned mask, KeySym sym) {
        sendKey(w, modifier, true, 0);
        sendKey(w, sym, true, mask);
        sendKey(w, sym, false, mask);
        sendKey(w, modifier, false, mask);
    }

    static inline Display* display_ = nullptr;
    static inline bool available_ = false;
    Display* x_ = nullptr;
    Nanos now_ = 0;
    RecordingKeys keys_;
    Time xtime_ = 1000;
};

}  // namespace pc::xvfb
