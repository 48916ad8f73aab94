#pragma once
// What the desktop does for a window. Fullscreen is normally the window manager's job: the
// window asks for it and the manager covers the monitor with it. A kiosk often runs a bare X
// server with no window manager at all, and there nobody answers the request; the window then
// has to cover the monitor by itself.

struct SDL_Window;

namespace pc::window {

// Whether a window manager that handles fullscreen requests looks after `window`. Always true
// away from X (Wayland compositors do it themselves); on X it needs a running EWMH window
// manager that lists _NET_WM_STATE_FULLSCREEN among the states it supports.
bool windowManagerDoesFullscreen(SDL_Window* window);

}  // namespace pc::window
