#pragma once
// The window a person watches and types into. It opens when the program first touches the
// display, shows the frames at real speed, and feeds the host keyboard to the virtual one.
// This header needs no SDL; only the implementation uses it.

#include <memory>
#include <optional>
#include <string>

#include "core/types.h"
#include "host/frontend.h"
#include "window/pacing.h"

namespace pc {

struct WindowOptions {
    bool squarePixels = false;    // show native pixels square instead of filling 4:3
    bool integerScaling = false;  // whole-pixel enlargement only
    bool fullscreen = false;
    int displayIndex = 0;     // the monitor to open on, counted from 0
    std::string programName;  // window title; screenshot and recording file names
    int width = 0;            // initial size of the picture area; 0 picks one that
    int height = 0;           // suits the desktop
    // Who scales the picture: the graphics processor through SDL's renderer, or our own code
    // on the CPU. Automatic picks the CPU when the renderer would be a software OpenGL.
    enum class Drawing { Automatic, Renderer, Cpu };
    Drawing drawing = Drawing::Automatic;
};

// Where the front-end delivers keys: the machine's keyboard in a run, a fake in tests.
class KeySink {
  public:
    virtual ~KeySink() = default;
    virtual void keyDown(ScanKey key) = 0;
    virtual void keyUp(ScanKey key) = 0;
};

class WindowFrontend : public FrameSink, public InputSource {
  public:
    // Whether a window can be opened here at all (a display server to talk to). The launcher
    // runs headless when it cannot.
    static bool displayAvailable();

    // Paces virtual time to the wall clock, handles window events and host hotkeys, and
    // sends key transitions to machine.keyboard(). Throws HostQuit when the window is closed.
    void poll(Machine& machine) override;
    // The same with the virtual time and key destination given directly.
    virtual void pollHost(Nanos virtualNow, KeySink& keys) = 0;

    virtual bool windowOpen() const = 0;
    // The window's client area on the desktop, once open.
    virtual std::optional<window::Rect> windowArea() const = 0;
    // What the Ctrl+F5 and Ctrl+F7 hotkeys do, saving into captureFolder(); each reports on
    // stderr.
    virtual void saveScreenshot() = 0;
    virtual void toggleRecording() = 0;
};

// Throws std::runtime_error when the video system cannot be started, or when the monitor
// asked for does not exist (the message names it and how many there are).
std::unique_ptr<WindowFrontend> makeWindowFrontend(const WindowOptions& options);

}  // namespace pc
