// The window front-end for real, on an X server (run under xvfb-run): it opens on the first
// display access, shows the frame where and how it should, turns host key presses into scan
// codes, keeps its hotkeys (whose captures go to the capture folder), and reports the window
// being closed.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "xvfb_support.h"

namespace pc::xvfb {
namespace {

namespace fs = std::filesystem;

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

// A scratch folder for one test, removed afterwards.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& name)
        : path_(fs::temp_directory_path() /
                ("artpack-xvfb-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

TEST_F(WindowOnX, KeysReachThePcAndHotkeysDoNot) {
    // The hotkeys save into Pictures/artpack in the home directory, made when first needed.
    ScratchFolder home("home");
    HomeVariable homeVariable(home.path().string());
    const fs::path folder = home.path() / "Pictures" / "artpack";

    WindowOptions options;
    options.programName = "xvfb-keys";
    options.width = 640;
    options.height = 480;
    auto window = makeWindowFrontend(options);
    window->displayTouched();
    run(*window, quadrantFrame(), 5);
    Window w = findWindow("xvfb-keys");
    ASSERT_NE(w, 0u);
    EXPECT_EQ(windowTitle(w), "xvfb-keys - Ctrl+F5/F7 save to ~/Pictures/artpack");
    EXPECT_FALSE(fs::exists(home.path() / "Pictures"));
    XSetInputFocus(x_, w, RevertToParent, CurrentTime);
    XFlush(x_);
    run(*window, quadrantFrame(), 3);
    keys_.events.clear();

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
    const std::string recordingTitle = windowTitle(w);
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
    EXPECT_EQ(recordingTitle.rfind("xvfb-keys - recording ~/Pictures/artpack/xvfb-keys-", 0), 0u)
        << recordingTitle;
    EXPECT_EQ(windowTitle(w), "xvfb-keys - Ctrl+F5/F7 save to ~/Pictures/artpack");
    std::vector<std::string> pngs, gifs;
    ASSERT_TRUE(fs::is_directory(folder));
    for (auto& e : fs::directory_iterator(folder)) {
        std::string name = e.path().filename();
        EXPECT_EQ(name.rfind("xvfb-keys-", 0), 0u) << name;
        (e.path().extension() == ".png" ? pngs : gifs).push_back(name);
    }
    EXPECT_EQ(pngs.size(), 1u);
    EXPECT_EQ(gifs.size(), 1u);
}

TEST_F(WindowOnX, CaptureFolderThatCannotBeMadeSkipsTheCaptureOnly) {
    // HOME names a file, so no folder can be made below it.
    ScratchFolder scratch("nohome");
    const fs::path file = scratch.path() / "file";
    std::ofstream(file) << "not a folder";
    HomeVariable homeVariable(file.string());

    WindowOptions options;
    options.programName = "xvfb-nofolder";
    options.width = 640;
    options.height = 480;
    auto window = makeWindowFrontend(options);
    window->displayTouched();
    run(*window, quadrantFrame(), 3);

    ::testing::internal::CaptureStderr();
    window->saveScreenshot();
    window->toggleRecording();
    run(*window, quadrantFrame(), 3);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string where = file.string() + "/Pictures/artpack: Not a directory\n";
    EXPECT_EQ(err, "xvfb-nofolder: screenshot not saved: cannot create the folder " + where +
                       "xvfb-nofolder: recording not saved: cannot create the folder " + where);
    // Nothing is recording: the next Ctrl+F7 tries to start one again.
    ::testing::internal::CaptureStderr();
    window->toggleRecording();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("recording not saved"),
              std::string::npos);
    EXPECT_TRUE(window->windowOpen());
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
}  // namespace pc::xvfb
