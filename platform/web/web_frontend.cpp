#include "web/web_frontend.h"

#include <algorithm>

#include "core/machine.h"
#include "web/dom_keys.h"
#include "window/machine_keys.h"

namespace pc::web {

// ---- DomKeyboard ----------------------------------------------------------------------------

void DomKeyboard::handle(const DomKeyEvent& event, KeySink& keys) {
    if (event.kind == DomKeyEvent::Kind::FocusLost) {
        releaseAll(keys);  // keys released elsewhere would otherwise repeat for ever
        return;
    }
    const std::optional<window::SdlScancode> host = windowKeyForDomCode(event.code);
    if (!host) return;
    std::optional<ScanKey>& held = held_[*host];
    if (event.kind == DomKeyEvent::Kind::Up) {
        // The release matches what was pressed, even if the modifiers changed meanwhile.
        if (held) keys.keyUp(*held);
        held.reset();
        return;
    }
    if (event.repeat) return;  // the virtual keyboard repeats by itself
    const std::optional<ScanKey> key = window::translateKey(*host, event.ctrl, event.alt);
    if (!key) return;
    if (key->pause) {
        keys.keyDown(*key);  // Pause has no release code
    } else if (*key == window::kCtrlBreakKey) {
        keys.keyDown(*key);  // Break sends make and break at once, and never repeats
        keys.keyUp(*key);
    } else {
        if (held) keys.keyUp(*held);
        held = key;
        keys.keyDown(*key);
    }
}

void DomKeyboard::releaseAll(KeySink& keys) {
    for (std::optional<ScanKey>& key : held_) {
        if (key) keys.keyUp(*key);
        key.reset();
    }
}

// ---- WebFrontend ----------------------------------------------------------------------------

WebFrontend::~WebFrontend() {
    if (haveAhead_) {
        pending_ = std::move(ahead_);
        pendingFresh_ = true;
    }
    showPending();
}

bool WebFrontend::wantsFrame(int64_t frameTimeNs, int64_t nextFrameTimeNs) {
    if (options_.everyFrame || !pacer_.anchored() || nextFrameTimeNs <= frameTimeNs) return true;
    const Nanos due = pacer_.wallFor(frameTimeNs);
    const Nanos nextDue = pacer_.wallFor(nextFrameTimeNs);
    // Not worth rendering when the next frame will be due by the animation frame that would
    // show this one: the current one, or the one predicted from the page's refresh period.
    if (dueByAnimationFrame(due)) return nextDue > *animationNs_;
    return !animationNs_ || window::showsOnDisplay(due, nextDue, *animationNs_, refreshNs_);
}

void WebFrontend::present(const Frame& frame) {
    if (pacer_.anchored() && dueByAnimationFrame(pacer_.wallFor(frame.timeNs))) {
        pending_ = frame;
        pendingFresh_ = true;
    } else {
        ahead_ = frame;
        haveAhead_ = true;
    }
}

void WebFrontend::poll(Machine& machine) {
    MachineKeys keys(machine.keyboard());
    pollPage(machine.now(), keys);
}

void WebFrontend::pollPage(Nanos virtualNow, KeySink& keys) {
    // Past the current animation frame: draw what is due by it, and hand the page control
    // until the animation frame this moment is due at. Without animation frames (a page in
    // the background) virtual time waits too; coming back later than FramePacer::kMaxLagNs
    // re-anchors the clock instead of racing through the time missed.
    const Nanos due = pacer_.due(virtualNow, page_.clockNs());
    if (!dueByAnimationFrame(due)) {
        showPending();
        do {
            const Nanos previous = animationNs_.value_or(0);
            animationNs_ = page_.nextAnimationFrame();
            if (page_.stopRequested()) throw HostQuit{};
            learnRefresh(*animationNs_ - previous);
        } while (!dueByAnimationFrame(due));
        if (haveAhead_) {
            pending_ = std::move(ahead_);
            pendingFresh_ = true;
            haveAhead_ = false;
        }
    }
    while (std::optional<DomKeyEvent> event = page_.nextKey()) keyboard_.handle(*event, keys);
    if (page_.stopRequested()) throw HostQuit{};
}

void WebFrontend::learnRefresh(Nanos sinceLastNs) {
    // Animation frames come at the display's refresh, or at whole multiples of it when the
    // page was busy: the shortest of the last few gaps is the period. A move to another
    // display is followed within kRefreshSamples frames.
    if (sinceLastNs < kMinRefreshNs || sinceLastNs > kMaxRefreshNs) return;
    gaps_[gapCount_++ % gaps_.size()] = sinceLastNs;
    const size_t known = std::min(gapCount_, gaps_.size());
    refreshNs_ = *std::min_element(gaps_.begin(), gaps_.begin() + static_cast<ptrdiff_t>(known));
}

void WebFrontend::showPending() {
    if (!pendingFresh_) return;
    page_.show(pending_);
    pendingFresh_ = false;
}

}  // namespace pc::web
