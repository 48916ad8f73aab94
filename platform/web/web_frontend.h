#pragma once
// The front-end of the web page: frames into the page's canvas, virtual time paced by the
// page's animation frames, keys from the page to the virtual keyboard. It talks to the page
// only through `Page`, so everything it decides is tested natively with a fake page; the
// browser's Page is in page_bridge.cpp.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/types.h"
#include "host/frame.h"
#include "host/launcher/launcher.h"
#include "window/pacing.h"
#include "window/scancode_map.h"
#include "window/window_frontend.h"

namespace pc::web {

// A key event as the page saw it.
struct DomKeyEvent {
    enum class Kind { Down, Up, FocusLost };
    Kind kind = Kind::Down;
    std::string code;     // KeyboardEvent.code
    bool repeat = false;  // the browser's own auto-repeat
    bool ctrl = false;
    bool alt = false;
};

// What the front-end needs of the page.
class Page {
  public:
    virtual ~Page() = default;
    // The page's clock (performance.now()), in nanoseconds.
    virtual Nanos clockNs() = 0;
    // Hands control to the page until its next animation frame and returns that frame's time
    // on clockNs()'s scale. A page in the background has no animation frames: this waits
    // until it is shown again.
    virtual Nanos nextAnimationFrame() = 0;
    // Draws the frame into the canvas at its native size.
    virtual void show(const Frame& frame) = 0;
    // The next key event typed since the last call, if any.
    virtual std::optional<DomKeyEvent> nextKey() = 0;
    // The person asked the page to stop the run (the stop button, another program chosen).
    virtual bool stopRequested() = 0;
};

// Turns page key events into the virtual keyboard's make and break codes, as the window does:
// browser repeats dropped (the virtual keyboard repeats by itself), a release matching what
// was pressed, Ctrl+Pause as Break, Pause without a release, and every held key released when
// the page loses the focus.
class DomKeyboard {
  public:
    void handle(const DomKeyEvent& event, KeySink& keys);
    void releaseAll(KeySink& keys);

  private:
    std::array<std::optional<ScanKey>, window::kSdlScancodeLimit> held_{};
};

struct WebOptions {
    // Render and keep every frame, so that the frame on the canvas when a run stops is the
    // last one completed (the page's pause for comparisons with native screenshots).
    bool everyFrame = false;
};

// Pacing: each animation frame of the page shows the newest frame due by its time, and virtual
// time runs at most one frame ahead of the page's animation clock. A frame completed before
// its animation frame comes waits (rendered, not shown) while the page has control; frames
// that a newer one replaces before any animation frame are not rendered at all.
class WebFrontend final : public InteractiveFrontend {
  public:
    WebFrontend(Page& page, WebOptions options) : page_(page), options_(options) {}
    // Shows the newest frame rendered, if the canvas does not have it yet.
    ~WebFrontend() override;

    bool wantsFrame(int64_t frameTimeNs, int64_t nextFrameTimeNs) override;
    void present(const Frame& frame) override;
    void poll(Machine& machine) override;
    // poll() with the virtual time and the key destination given directly. Throws HostQuit
    // when the page asks to stop.
    void pollPage(Nanos virtualNow, KeySink& keys);

  private:
    // Whether the moment due at wall time `dueNs` is shown by the current animation frame.
    bool dueByAnimationFrame(Nanos dueNs) const { return animationNs_ && dueNs <= *animationNs_; }
    void showPending();
    void learnRefresh(Nanos sinceLastNs);

    Page& page_;
    WebOptions options_;
    window::FramePacer pacer_;
    DomKeyboard keyboard_;
    // Gaps between animation frames that can be a display's refresh period (240 Hz to 24 Hz).
    static constexpr Nanos kMinRefreshNs = 4 * kNsPerMs;
    static constexpr Nanos kMaxRefreshNs = 42 * kNsPerMs;

    std::optional<Nanos> animationNs_;  // the page's animation frame that has control now
    static constexpr size_t kRefreshSamples = 8;
    std::array<Nanos, kRefreshSamples> gaps_{};  // the last gaps between animation frames
    size_t gapCount_ = 0;
    Nanos refreshNs_ = 0;        // the page's refresh period as seen; 0: not known yet
    Frame pending_;              // the newest frame due by that animation frame
    bool pendingFresh_ = false;  // ... not on the canvas yet
    Frame ahead_;                // a frame due at a later animation frame
    bool haveAhead_ = false;
};

}  // namespace pc::web
