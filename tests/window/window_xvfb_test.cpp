// The window front-end for real, on an X server (run under xvfb-run): it opens on the first
// display access, shows the frame where and how it should, turns host key presses into scan
// codes, keeps its hotkeys, and reports the window being closed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/frontend.h"
#include "window/window_frontend.h"

// Xlib last: its macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace pc {
namespace {

namespace fs = std::filesystem;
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

const Rgb kQuadrant[4] = {{200, 30, 40}, {20, 180, 60}, {10, 40, 220}, {250, 250, 120}};

// 320x200 in four coloured quadrants (top left, top right, bottom left, bottom right).
Frame quadrantFrame() {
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

class WindowOnX : public ::testing::Test {
  protected:
    // One connection for the whole suite, opened before any window: an X server that has
    // just lost its last client resets, and refuses connections meanwhile.
    static void SetUpTestSuite() {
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

    // The X window the front-end opened, found by its title.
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

    static inline Display* display_ = nullptr;
    static inline bool available_ = false;
    Display* x_ = nullptr;
    Nanos now_ = 0;
    RecordingKeys keys_;
    Time xtime_ = 1000;
};

TEST_F(WindowOnX, ShowsTheFrameShapedAsAsked) {
    using Drawing = WindowOptions::Drawing;
    struct Case {
        Drawing drawing;
        bool squarePixels;
        bool integerScaling;
        bool topBandIsPicture;  // 640x480 is 4:3: 16:10 pictures leave 40 black lines
    };
    const Case cases[] = {
        {Drawing::Cpu, false, false, true},      {Drawing::Cpu, true, false, false},
        {Drawing::Cpu, false, true, false},      {Drawing::Renderer, false, false, true},
        {Drawing::Renderer, true, false, false}, {Drawing::Renderer, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.drawing == Drawing::Cpu ? "cpu" : "renderer") +
                     (c.squarePixels ? ", square pixels" : ", 4:3") +
                     (c.integerScaling ? ", integer" : ""));
        WindowOptions options;
        options.programName = "xvfb-shape";
        options.width = 640;
        options.height = 480;
        options.squarePixels = c.squarePixels;
        options.integerScaling = c.integerScaling;
        options.drawing = c.drawing;
        auto window = makeWindowFrontend(options);
        const Frame frame = quadrantFrame();

        run(*window, frame, 3);  // before the program touches the display: no window
        EXPECT_FALSE(window->windowOpen());
        EXPECT_FALSE(window->windowArea());

        window->displayTouched();
        ASSERT_TRUE(window->windowOpen());
        auto area = window->windowArea();
        ASSERT_TRUE(area);
        ASSERT_EQ(area->width, 640);
        ASSERT_EQ(area->height, 480);

        // Quadrant centres, then the band at the top. The X server maps the window in its own
        // time, so frames run until the picture is there (or a few seconds have passed).
        const int qx[5] = {160, 480, 160, 480, 100}, qy[5] = {120, 120, 360, 360, 10};
        const Rgb expected[5] = {kQuadrant[0], kQuadrant[1], kQuadrant[2], kQuadrant[3],
                                 c.topBandIsPicture ? kQuadrant[0] : Rgb{0, 0, 0}};
        auto shown = [&](int i) { return screenPixel(area->x + qx[i], area->y + qy[i]); };
        auto allShown = [&] {
            for (int i = 0; i < 5; ++i) {
                if (!(shown(i) == expected[i])) return false;
            }
            return true;
        };
        for (int frames = 0; frames < 300 && !allShown(); ++frames) run(*window, frame, 1);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(shown(i), expected[i]) << "point " << i;
    }
}

TEST_F(WindowOnX, KeysReachThePcAndHotkeysDoNot) {
    WindowOptions options;
    options.programName = "xvfb-keys";
    options.width = 640;
    options.height = 480;
    auto window = makeWindowFrontend(options);
    window->displayTouched();
    run(*window, quadrantFrame(), 5);
    Window w = findWindow("xvfb-keys");
    ASSERT_NE(w, 0u);
    XSetInputFocus(x_, w, RevertToParent, CurrentTime);
    XFlush(x_);
    run(*window, quadrantFrame(), 3);
    keys_.events.clear();

    // Work in a scratch directory: the hotkeys write files into the current one.
    fs::path before = fs::current_path();
    fs::path dir = fs::temp_directory_path() / ("artpack-xvfb-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);

    struct Press {
        KeySym sym;
        bool press;
        unsigned state;
    };
    const Press presses[] = {
        {XK_a, true, 0},
        {XK_a, false, 0},
        {XK_Up, true, 0},
        {XK_Up, false, 0},
        {XK_KP_Subtract, true, 0},
        {XK_KP_Subtract, false, 0},
        {XK_Control_L, true, 0},
        {XK_F5, true, ControlMask},  // screenshot
        {XK_F5, false, ControlMask},
        {XK_F7, true, ControlMask},  // recording on
        {XK_F7, false, ControlMask},
    };
    for (const Press& p : presses) {
        sendKey(w, p.sym, p.press, p.state);
        run(*window, quadrantFrame(), 2);
    }
    run(*window, quadrantFrame(), 20);
    sendKey(w, XK_F7, true, ControlMask);  // recording off
    sendKey(w, XK_F7, false, ControlMask);
    sendKey(w, XK_Control_L, false, ControlMask);
    // Until the last key has come through (the X server takes its time on a busy host).
    for (int frames = 0; frames < 300 && keys_.events.size() < 8; ++frames) {
        run(*window, quadrantFrame(), 1);
    }

    const std::vector<KeyEvent> expected = {
        {true, {0x1E}}, {false, {0x1E}}, {true, {0x48, true}}, {false, {0x48, true}},
        {true, {0x4A}}, {false, {0x4A}}, {true, {0x1D}},       {false, {0x1D}},
    };
    EXPECT_EQ(keys_.events, expected);
    std::vector<std::string> pngs, gifs;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename();
        EXPECT_EQ(name.rfind("xvfb-keys-", 0), 0u) << name;
        (e.path().extension() == ".png" ? pngs : gifs).push_back(name);
    }
    EXPECT_EQ(pngs.size(), 1u);
    EXPECT_EQ(gifs.size(), 1u);
    fs::current_path(before);
    fs::remove_all(dir);
}

TEST_F(WindowOnX, ClosingTheWindowEndsTheRun) {
    WindowOptions options;
    options.programName = "xvfb-close";
    options.width = 640;
    options.height = 480;
    auto window = makeWindowFrontend(options);
    window->displayTouched();
    run(*window, quadrantFrame(), 3);
    Window w = findWindow("xvfb-close");
    ASSERT_NE(w, 0u);

    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, w, False, NoEventMask, &e);
    XFlush(x_);
    // Runs until the close arrives (a few seconds at most).
    EXPECT_THROW(run(*window, quadrantFrame(), 300), HostQuit);
}

}  // namespace
}  // namespace pc
