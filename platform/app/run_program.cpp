#include "app/run_program.h"

#ifdef ARTPACK_HAVE_WINDOW
#include "window/window_frontend.h"
#endif

namespace pc {

#ifdef ARTPACK_HAVE_WINDOW
namespace {

// Presents the SDL window to the launcher as one interactive front-end.
class WindowAdapter : public InteractiveFrontend {
  public:
    explicit WindowAdapter(std::unique_ptr<WindowFrontend> window) : window_(std::move(window)) {}
    bool wantsFrame(int64_t frameTimeNs, int64_t nextFrameTimeNs) override {
        return window_->wantsFrame(frameTimeNs, nextFrameTimeNs);
    }
    void present(const Frame& frame) override { window_->present(frame); }
    void displayTouched() override { window_->displayTouched(); }
    void poll(Machine& machine) override { window_->poll(machine); }

  private:
    std::unique_ptr<WindowFrontend> window_;
};

}  // namespace
#endif

const WindowSupport* builtInWindow() {
#ifdef ARTPACK_HAVE_WINDOW
    static const WindowSupport window{
        [] { return WindowFrontend::displayAvailable(); },
        [](const HostOptions& options,
           const std::string& name) -> std::unique_ptr<InteractiveFrontend> {
            WindowOptions w;
            w.squarePixels = options.squarePixels;
            w.integerScaling = options.integerScaling;
            w.fullscreen = options.fullscreen;
            w.displayIndex = options.displayIndex;
            w.programName = name;
            return std::make_unique<WindowAdapter>(makeWindowFrontend(w));
        }};
    return &window;
#else
    return nullptr;
#endif
}

int runProgram(const ProgramInfo& program, int argc, char** argv) {
    return launchMain(program, argc, argv, builtInWindow());
}

}  // namespace pc
