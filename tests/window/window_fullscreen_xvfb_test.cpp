// The window as a kiosk uses it, on an X server with no window manager (xvfb-run starts
// none): fullscreen covers the monitor with the whole picture centred and black bars around
// it, Alt+Enter goes there and back, the pointer hides over the picture, and a monitor that
// does not exist is refused.

#include <chrono>
#include <stdexcept>
#include <string>

#include "xvfb_support.h"

// After the headers above, as Xlib's macros would break them.
#include <X11/extensions/Xrandr.h>

namespace pc::xvfb {
namespace {

using Drawing = WindowOptions::Drawing;
using window::Rect;

class FullscreenOnX : public WindowOnX {
  protected:
    void SetUp() override {
        WindowOnX::SetUp();
        if (IsSkipped()) return;
        // The picture places below are worked out for this screen.
        if (screenWidth() != 1024 || screenHeight() != 768) {
            GTEST_SKIP() << "needs a 1024x768 screen (xvfb-run -s \"-screen 0 1024x768x24\")";
        }
    }

    // A point well inside each corner of `picture` shows that corner's quadrant, and just
    // outside each side of it that is not the screen's edge shows a black bar.
    struct Check {
        int x, y;
        Rgb colour;
    };
    std::vector<Check> checksFor(const Rect& picture) {
        const int left = picture.x + 3, right = picture.x + picture.width - 4;
        const int top = picture.y + 3, bottom = picture.y + picture.height - 4;
        std::vector<Check> checks = {{left, top, kQuadrant[0]},
                                     {right, top, kQuadrant[1]},
                                     {left, bottom, kQuadrant[2]},
                                     {right, bottom, kQuadrant[3]}};
        const int midX = picture.x + picture.width / 2, midY = picture.y + picture.height / 2;
        if (picture.y > 0) {
            checks.push_back({midX, picture.y - 2, kBlack});
            checks.push_back({midX, picture.y + picture.height + 1, kBlack});
        }
        if (picture.x > 0) {
            checks.push_back({picture.x - 2, midY, kBlack});
            checks.push_back({picture.x + picture.width + 1, midY, kBlack});
        }
        return checks;
    }

    bool allShown(const std::vector<Check>& checks) {
        for (const Check& c : checks) {
            if (!(screenPixel(c.x, c.y) == c.colour)) return false;
        }
        return true;
    }

    void expectShown(const std::vector<Check>& checks) {
        for (const Check& c : checks) {
            EXPECT_EQ(screenPixel(c.x, c.y), c.colour) << "at " << c.x << "," << c.y;
        }
    }
};

TEST_F(FullscreenOnX, CoversTheMonitorWithTheWholePictureCentred) {
    struct Case {
        Drawing drawing;
        bool squarePixels;
        bool integerScaling;
        Rect picture;  // where the 320x200 picture goes on the 1024x768 screen
    };
    const Case cases[] = {
        {Drawing::Cpu, false, false, {0, 0, 1024, 768}},       // 4:3 fills a 4:3 screen
        {Drawing::Cpu, true, false, {0, 64, 1024, 640}},       // 16:10, bars above and below
        {Drawing::Cpu, false, true, {32, 84, 960, 600}},       // 3x3 whole pixels, bars round
        {Drawing::Renderer, false, false, {0, 0, 1024, 768}},  //
        {Drawing::Renderer, true, false, {0, 64, 1024, 640}},  //
        {Drawing::Renderer, false, true, {32, 84, 960, 600}},  //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.drawing == Drawing::Cpu ? "cpu" : "renderer") +
                     (c.squarePixels ? ", square pixels" : ", 4:3") +
                     (c.integerScaling ? ", integer" : ""));
        WindowOptions options;
        options.programName = "xvfb-fullscreen";
        options.fullscreen = true;
        options.squarePixels = c.squarePixels;
        options.integerScaling = c.integerScaling;
        options.drawing = c.drawing;
        auto window = makeWindowFrontend(options);
        const Frame frame = quadrantFrame();
        window->displayTouched();
        Window w = findWindow("xvfb-fullscreen");
        ASSERT_NE(w, 0u);
        const Rect screen{0, 0, 1024, 768};
        const std::vector<Check> checks = checksFor(c.picture);
        runUntil(*window, frame, [&] { return windowGeometry(w) == screen && allShown(checks); });
        EXPECT_EQ(windowGeometry(w), screen);
        expectShown(checks);
    }
}

TEST_F(FullscreenOnX, AltEnterGoesFullscreenAndBack) {
    for (Drawing drawing : {Drawing::Cpu, Drawing::Renderer}) {
        SCOPED_TRACE(drawing == Drawing::Cpu ? "cpu" : "renderer");
        keys_.events.clear();
        WindowOptions options;
        options.programName = "xvfb-toggle";
        options.width = 640;
        options.height = 480;
        options.squarePixels = true;
        options.drawing = drawing;
        auto window = makeWindowFrontend(options);
        const Frame frame = quadrantFrame();
        window->displayTouched();
        Window w = findWindow("xvfb-toggle");
        ASSERT_NE(w, 0u);
        const Rect windowed{192, 144, 640, 480};  // centred on the screen
        runUntil(*window, frame, [&] { return windowGeometry(w) == windowed; });
        ASSERT_EQ(windowGeometry(w), windowed);

        const Rect screen{0, 0, 1024, 768};
        const std::vector<Check> full = checksFor({0, 64, 1024, 640});
        sendChord(w, XK_Alt_L, Mod1Mask, XK_Return);
        runUntil(*window, frame, [&] { return windowGeometry(w) == screen && allShown(full); });
        EXPECT_EQ(windowGeometry(w), screen);
        expectShown(full);

        // Back in the window: 640x400 of picture with 40 black lines above and below.
        const std::vector<Check> back = checksFor({192, 184, 640, 400});
        sendChord(w, XK_Alt_L, Mod1Mask, XK_Return);
        runUntil(*window, frame, [&] { return windowGeometry(w) == windowed && allShown(back); });
        EXPECT_EQ(windowGeometry(w), windowed);
        expectShown(back);
        // The program sees Alt go down and up, and never the Enter between.
        const std::vector<KeyEvent> alt = {{true, {0x38}}, {false, {0x38}}};
        runUntil(*window, frame, [&] { return keys_.events.size() >= alt.size(); });
        EXPECT_EQ(keys_.events, (std::vector<KeyEvent>{alt[0], alt[1], alt[0], alt[1]}));
    }
}

TEST_F(FullscreenOnX, PointerHidesOverThePicture) {
    if (!pointerShown()) GTEST_SKIP() << "the X server does not show its pointer image";
    using Clock = std::chrono::steady_clock;
    const Frame frame = quadrantFrame();
    {
        WindowOptions options;
        options.programName = "xvfb-pointer";
        options.width = 640;
        options.height = 480;
        auto window = makeWindowFrontend(options);
        window->displayTouched();
        Window w = findWindow("xvfb-pointer");
        ASSERT_NE(w, 0u);
        runUntil(*window, frame, [&] { return windowGeometry(w) == Rect{192, 144, 640, 480}; });
        movePointer(500, 400);
        Clock::time_point moved = Clock::now();
        EXPECT_TRUE(runUntil(*window, frame, [&] { return pointerShown() == true; }))
            << "just moved";
        // At rest it goes after a couple of seconds, not before.
        EXPECT_TRUE(runUntil(*window, frame, [&] { return pointerShown() == false; }));
        EXPECT_GE(Clock::now() - moved, std::chrono::seconds(2));
        movePointer(510, 410);
        EXPECT_TRUE(runUntil(*window, frame, [&] { return pointerShown() == true; }))
            << "moving brings it back";
    }
    {
        WindowOptions options;
        options.programName = "xvfb-pointer-full";
        options.fullscreen = true;
        auto window = makeWindowFrontend(options);
        window->displayTouched();
        Window w = findWindow("xvfb-pointer-full");
        ASSERT_NE(w, 0u);
        runUntil(*window, frame, [&] { return windowGeometry(w) == Rect{0, 0, 1024, 768}; });
        // Over the picture it stays hidden even while it moves.
        for (int i = 0; i < 10; ++i) {
            movePointer(300 + 20 * i, 300);
            const Clock::time_point moved = Clock::now();
            run(*window, frame, 3);
            EXPECT_EQ(pointerShown(), false) << "move " << i;
            EXPECT_LT(Clock::now() - moved, std::chrono::seconds(2));
        }
    }
}

// The monitors of every screen: RandR outputs that show a picture (have a CRTC).
int monitorCount(Display* x) {
    int count = 0;
    for (int screen = 0; screen < ScreenCount(x); ++screen) {
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x, RootWindow(x, screen));
        if (!resources) continue;
        for (int i = 0; i < resources->noutput; ++i) {
            XRROutputInfo* output = XRRGetOutputInfo(x, resources, resources->outputs[i]);
            if (output && output->connection == RR_Connected && output->crtc) ++count;
            if (output) XRRFreeOutputInfo(output);
        }
        XRRFreeScreenResources(resources);
    }
    return count;
}

TEST_F(WindowOnX, MonitorThatDoesNotExistIsRefused) {
    const int monitors = monitorCount(x_);
    ASSERT_GE(monitors, 1);
    for (int index : {monitors, monitors + 6, -1}) {
        WindowOptions options;
        options.displayIndex = index;
        try {
            makeWindowFrontend(options);
            ADD_FAILURE() << "--display " << index << " was accepted";
        } catch (const std::runtime_error& e) {
            const std::string count = monitors == 1 ? "there is 1 monitor (--display 0)"
                                                    : "there are " + std::to_string(monitors) +
                                                          " monitors (--display 0 to " +
                                                          std::to_string(monitors - 1) + ")";
            EXPECT_EQ(std::string(e.what()),
                      "--display " + std::to_string(index) + ": no such monitor; " + count);
        }
    }
    WindowOptions last;
    last.displayIndex = monitors - 1;
    last.programName = "xvfb-last-monitor";
    auto window = makeWindowFrontend(last);
    window->displayTouched();
    EXPECT_TRUE(window->windowOpen());
}

}  // namespace
}  // namespace pc::xvfb
