#include "window/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <vector>

namespace pc::window {

namespace {

// The 32-bit items of property `name` on window `w`, of the given type; empty when unset.
std::vector<unsigned long> property(Display* x, Window w, const char* name, Atom type) {
    std::vector<unsigned long> items;
    Atom atom = XInternAtom(x, name, True);
    if (atom == 0) return items;  // no client ever named it: nobody set it
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, w, atom, 0, 1024, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data && actualType == type && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}

bool isChildOf(Display* x, Window parent, Window w) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, parent, &root, &up, &children, &count)) return false;
    bool found = std::find(children, children + count, w) != children + count;
    if (children) XFree(children);
    return found;
}

bool x11ManagerDoesFullscreen(Display* x, Window w) {
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(x, w, &attrs)) return false;
    const Window root = attrs.root;
    // A running EWMH window manager puts the id of a child window of its own on the root, and
    // the same id on that child. A manager that has gone leaves a stale id behind; only a
    // window that still exists counts (asking a gone window for its properties would be an X
    // error).
    const std::vector<unsigned long> check =
        property(x, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.size() != 1 || !isChildOf(x, root, check[0])) return false;
    if (property(x, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) != check) return false;
    const Atom fullscreen = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", True);
    const std::vector<unsigned long> supported = property(x, root, "_NET_SUPPORTED", XA_ATOM);
    return fullscreen != 0 &&
           std::find(supported.begin(), supported.end(), fullscreen) != supported.end();
}

}  // namespace

bool windowManagerDoesFullscreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    return x11ManagerDoesFullscreen(info.info.x11.display, info.info.x11.window);
}

}  // namespace pc::window
