#include "window/window_frontend.h"

#include <SDL.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "host/files/capture_folder.h"
#include "host/files/visible_text.h"
#include "host/image_io.h"
#include "host/recording/recorder.h"
#include "window/frame_changes.h"
#include "window/scancode_map.h"
#include "window/soft_scaler.h"
#include "window/window_manager.h"

namespace pc {

namespace {

using namespace window;

// The key table is written with plain numbers; they must be SDL's. Each run of consecutive
// numbers is checked at both ends.
struct SameNumber {
    int ours, sdl;
};
constexpr SameNumber kSdlNumbers[] = {
    {kSdlA, SDL_SCANCODE_A},
    {kSdlZ, SDL_SCANCODE_Z},
    {kSdl1, SDL_SCANCODE_1},
    {kSdl0, SDL_SCANCODE_0},
    {kSdlReturn, SDL_SCANCODE_RETURN},
    {kSdlCapsLock, SDL_SCANCODE_CAPSLOCK},
    {kSdlNonUsHash, SDL_SCANCODE_NONUSHASH},
    {kSdlGrave, SDL_SCANCODE_GRAVE},
    {kSdlF1, SDL_SCANCODE_F1},
    {kSdlF12, SDL_SCANCODE_F12},
    {kSdlPrintScreen, SDL_SCANCODE_PRINTSCREEN},
    {kSdlPause, SDL_SCANCODE_PAUSE},
    {kSdlInsert, SDL_SCANCODE_INSERT},
    {kSdlUp, SDL_SCANCODE_UP},
    {kSdlNumLock, SDL_SCANCODE_NUMLOCKCLEAR},
    {kSdlKpEnter, SDL_SCANCODE_KP_ENTER},
    {kSdlKp1, SDL_SCANCODE_KP_1},
    {kSdlKp0, SDL_SCANCODE_KP_0},
    {kSdlKpPeriod, SDL_SCANCODE_KP_PERIOD},
    {kSdlNonUsBackslash, SDL_SCANCODE_NONUSBACKSLASH},
    {kSdlApplication, SDL_SCANCODE_APPLICATION},
    {kSdlKpComma, SDL_SCANCODE_KP_COMMA},
    {kSdlInternational1, SDL_SCANCODE_INTERNATIONAL1},
    {kSdlInternational5, SDL_SCANCODE_INTERNATIONAL5},
    {kSdlSysReq, SDL_SCANCODE_SYSREQ},
    {kSdlLCtrl, SDL_SCANCODE_LCTRL},
    {kSdlRGui, SDL_SCANCODE_RGUI},
    {kSdlScancodeLimit, SDL_NUM_SCANCODES},
};
constexpr bool allSame() {
    for (SameNumber n : kSdlNumbers) {
        if (n.ours != n.sdl) return false;
    }
    return true;
}
static_assert(allSame());

Nanos wallNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The mouse pointer is hidden over the picture in fullscreen, where there is nothing to point
// at, and in a window once it has rested this long; moving it shows it again.
constexpr Nanos kPointerRestNs = 2 * kNsPerSecond;

// How many monitors there are, and how --display names them.
std::string monitorCount(int monitors) {
    if (monitors <= 0) return "no monitor was found";
    if (monitors == 1) return "there is 1 monitor (--display 0)";
    return "there are " + std::to_string(monitors) + " monitors (--display 0 to " +
           std::to_string(monitors - 1) + ")";
}

// FOLDER/NAME-YYYYMMDD-HHMMSS.EXT, with -2, -3, ... if taken.
std::string timestampedName(const std::string& folder, const std::string& program,
                            const char* extension) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = folder + "/" + program + "-" + stamp;
    std::string name = base + extension;
    struct stat st {};
    for (int n = 2; ::stat(name.c_str(), &st) == 0; ++n) {
        name = base + "-" + std::to_string(n) + extension;
    }
    return name;
}

// Whether the renderer draws through an OpenGL that runs on the CPU (Mesa's llvmpipe and
// relatives, as on a virtual X server): drawing the picture ourselves is then far cheaper.
bool rendersOnCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    if (std::strcmp(info.name, "software") == 0) return true;
    if (std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (!name) return false;
    std::string glRenderer = reinterpret_cast<const char*>(name);
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (glRenderer.find(soft) != std::string::npos) return true;
    }
    return false;
}

// Presentation. The virtual VGA completes 70.086 frames a second; most host displays refresh
// 60 times. Drawing every frame the moment it is due, without vsync, shows all of them but
// tears, and the tear line wanders through the picture. We draw with vsync instead and choose
// the frames: each refresh shows the newest frame due by then (showsOnDisplay), and the
// others are never rendered at all. On a 60 Hz display one frame in seven is left out, at
// evenly spread moments, and nothing tears; on a display of 70 Hz or more every frame is
// shown. Presenting blocks until the refresh, which is time the pacing would otherwise
// sleep. Where vsync is not available, every frame is drawn when it is due.
//
// With a graphics processor the frame is uploaded at its native size and scaled there. Without
// one (the renderer would be a software OpenGL) the picture is scaled on the CPU straight into
// the window's shared-memory framebuffer (SoftScaler), which costs a fraction as much.
class SdlWindowFrontend final : public WindowFrontend {
  public:
    explicit SdlWindowFrontend(const WindowOptions& options) : options_(options) {
        if (options_.programName.empty()) options_.programName = "artpack";
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError() +
                                     "; running without a window still works");
        }
        const int monitors = SDL_GetNumVideoDisplays();
        if (options_.displayIndex < 0 || options_.displayIndex >= monitors) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error("--display " + std::to_string(options_.displayIndex) +
                                     ": no such monitor; " + monitorCount(monitors));
        }
        home_ = homeDirectory();
        captureFolder_ = captureFolderIn(home_);
    }

    ~SdlWindowFrontend() override {
        if (recorder_) stopRecording();
        if (prescaled_) SDL_DestroyTexture(prescaled_);
        if (native_) SDL_DestroyTexture(native_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (argb_) SDL_FreeFormat(argb_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // ---- FrameSink ------------------------------------------------------------------------

    bool wantsFrame(int64_t frameTimeNs, int64_t nextFrameTimeNs) override {
        windowWants_ = false;
        if (window_) {
            windowWants_ = !pacer_.anchored() || showsOnDisplay(pacer_.wallFor(frameTimeNs),
                                                                pacer_.wallFor(nextFrameTimeNs),
                                                                lastRefreshNs_, refreshNs_);
        }
        if (recorder_) recorder_->wantsFrame(frameTimeNs, nextFrameTimeNs);
        return windowWants_ || recorder_;
    }

    void present(const Frame& frame) override {
        if (recorder_) {
            try {
                recorder_->present(frame);
            } catch (const std::runtime_error& e) {
                std::fprintf(stderr, "%s\n", e.what());
                recorder_.reset();
                updateTitle();
            }
        }
        if (!window_ || !windowWants_) return;
        windowWants_ = false;
        if (frame.width != last_.width || frame.height != last_.height) {
            changedRows_.assign(static_cast<size_t>(std::max(frame.height, 0)), 1);
        } else if (!markChangedRows(last_, frame, changedRows_)) {
            return;  // nothing new to draw
        }
        last_ = frame;
        changed_ = true;
    }

    void displayTouched() override {
        if (!window_) open();
    }

    // ---- InputSource ----------------------------------------------------------------------

    void pollHost(Nanos virtualNow, KeySink& keys) override {
        Nanos wall = wallNow();
        Nanos due = pacer_.due(virtualNow, wall);
        if (due > wall) {
            std::this_thread::sleep_until(
                std::chrono::steady_clock::time_point(std::chrono::nanoseconds(due)));
        }
        handleEvents(keys);
        if (!window_) return;
        if ((changed_ || dirty_) && last_.width > 0) draw();
        const bool pointer = !fullscreen() && wallNow() - pointerMovedNs_ < kPointerRestNs;
        if (pointer != pointerShown_) {
            SDL_ShowCursor(pointer ? SDL_ENABLE : SDL_DISABLE);
            pointerShown_ = pointer;
        }
    }

    bool windowOpen() const override { return window_ != nullptr; }

    std::optional<Rect> windowArea() const override {
        if (!window_) return std::nullopt;
        Rect r;
        SDL_GetWindowPosition(window_, &r.x, &r.y);
        SDL_GetWindowSize(window_, &r.width, &r.height);
        return r;
    }

    void saveScreenshot() override {
        const char* program = options_.programName.c_str();
        if (last_.width == 0) {
            std::fprintf(stderr, "%s: no picture to save yet\n", program);
            return;
        }
        if (!makeCaptureFolder("screenshot")) return;
        std::string name = timestampedName(captureFolder_, options_.programName, ".png");
        try {
            writeFramePng(last_, name);
            std::fprintf(stderr, "%s: screenshot saved as %s\n", program, name.c_str());
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "%s: %s\n", program, e.what());
        }
    }

    void toggleRecording() override {
        if (recorder_) {
            stopRecording();
            return;
        }
        if (!makeCaptureFolder("recording")) return;
        std::string name = timestampedName(captureFolder_, options_.programName, ".gif");
        try {
            recorder_ = Recorder::create(name, {.squarePixels = options_.squarePixels});
            std::fprintf(stderr, "%s: recording to %s (Ctrl+F7 stops)\n",
                         options_.programName.c_str(), name.c_str());
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "%s: %s\n", options_.programName.c_str(), e.what());
        }
        updateTitle();
    }

  private:
    void open() {
        const int monitor = options_.displayIndex;
        int w = options_.width, h = options_.height;
        if (w <= 0 || h <= 0) {
            // The largest multiple of 320x240 that leaves room around it on the monitor.
            SDL_Rect usable{0, 0, 1024, 768};
            SDL_GetDisplayUsableBounds(monitor, &usable);
            int k = std::max(2, std::min(usable.w * 85 / 100 / 320, usable.h * 85 / 100 / 240));
            w = 320 * k;
            h = 240 * k;
        }
        // Hidden until it is in its final state, so that a fullscreen run never flashes a
        // window first. Its renderer comes before it is placed: an OpenGL renderer makes SDL
        // create the window again, where it first was.
        const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
        window_ =
            SDL_CreateWindow(options_.programName.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(monitor),
                             SDL_WINDOWPOS_CENTERED_DISPLAY(monitor), w, h, flags);
        if (!window_) {
            throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError() +
                                     "; running without a window still works");
        }
        SDL_SetWindowMinimumSize(window_, 320, 240);
        renderer_ = SDL_CreateRenderer(
            window_, -1,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            std::string error = SDL_GetError();
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            throw std::runtime_error("cannot draw in a window: " + error +
                                     "; running without a window still works");
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        bool cpu =
            options_.drawing == WindowOptions::Drawing::Cpu ||
            (options_.drawing == WindowOptions::Drawing::Automatic && rendersOnCpu(renderer_));
        if (cpu) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            vsync_ = false;
            // The window's own framebuffer, not one emulated through OpenGL again.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        managerFullscreen_ = windowManagerDoesFullscreen(window_);
        if (options_.fullscreen) setFullscreen(true, monitor);
        SDL_ShowWindow(window_);
        pointerMovedNs_ = wallNow();
        pointerShown_ = true;
        updateRefresh();
        dirty_ = true;
        if (renderer_) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            SDL_RenderPresent(renderer_);
        } else if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            SDL_UpdateWindowSurface(window_);
        }
        lastRefreshNs_ = wallNow();
        updateTitle();
    }

    void updateRefresh() {
        SDL_DisplayMode mode{};
        int display = SDL_GetWindowDisplayIndex(window_);
        refreshNs_ = 0;
        if (vsync_ && display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 &&
            mode.refresh_rate > 0) {
            refreshNs_ = kNsPerSecond / mode.refresh_rate;
        }
    }

    void updateTitle() {
        if (!window_) return;
        std::string title = options_.programName;
        if (recorder_) {
            title += " - recording " + withTilde(recorder_->path(), home_) + ", Ctrl+F7 stops";
        } else {
            title += " - Ctrl+F5/F7 save to " + withTilde(captureFolder_, home_);
        }
        SDL_SetWindowTitle(window_, title.c_str());
    }

    // Creates the capture folder (and its parents) when missing. When it cannot be made,
    // says so on one line and returns false: the capture is skipped and the run goes on.
    bool makeCaptureFolder(const char* what) {
        std::error_code error;
        std::filesystem::create_directories(captureFolder_, error);
        if (!error && std::filesystem::is_directory(captureFolder_, error)) return true;
        if (!error) error = std::make_error_code(std::errc::not_a_directory);
        std::fprintf(stderr, "%s: %s not saved: cannot create the folder %s: %s\n",
                     options_.programName.c_str(), what, visibleText(captureFolder_).c_str(),
                     error.message().c_str());
        return false;
    }

    bool fullscreen() const {
        return ownFullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    }

    // Fullscreen on `monitor`, or back to the window. A window manager does it when there is
    // one. On a bare X server (a kiosk) the window covers the monitor itself: no border, the
    // monitor's position and size, and back to where it was afterwards; asking SDL there would
    // leave the window at its old size while it draws for the whole monitor, showing a corner
    // of the picture.
    void setFullscreen(bool on, int monitor) {
        dirty_ = true;
        if (managerFullscreen_) {
            SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            return;
        }
        if (on == ownFullscreen_) return;
        ownFullscreen_ = on;
        if (on) {
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
            SDL_Rect bounds{0, 0, 0, 0};
            if (SDL_GetDisplayBounds(monitor, &bounds) != 0) SDL_GetDisplayBounds(0, &bounds);
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
            SDL_RaiseWindow(window_);
        } else {
            SDL_SetWindowBordered(window_, SDL_TRUE);
            SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        }
    }

    void stopRecording() {
        std::unique_ptr<Recorder> recorder = std::move(recorder_);
        try {
            recorder->finish();
            std::fprintf(stderr, "%s: recording saved as %s\n", options_.programName.c_str(),
                         recorder->path().c_str());
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "%s: %s\n", options_.programName.c_str(), e.what());
        }
        updateTitle();
    }

    void handleEvents(KeySink& keys) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    throw HostQuit{};
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_CLOSE:
                            throw HostQuit{};
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            // Keys released elsewhere would otherwise repeat for ever.
                            releaseAll(keys);
                            break;
                        case SDL_WINDOWEVENT_MOVED:
                        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                            updateRefresh();
                            dirty_ = true;
                            break;
                        default:
                            dirty_ = true;
                            break;
                    }
                    break;
                case SDL_RENDER_DEVICE_RESET:
                    dropTextures();
                    dirty_ = true;
                    break;
                case SDL_RENDER_TARGETS_RESET:
                    dirty_ = true;
                    break;
                case SDL_KEYDOWN:
                    keyDown(e.key, keys);
                    break;
                case SDL_KEYUP:
                    keyUp(e.key, keys);
                    break;
                case SDL_MOUSEMOTION:
                    pointerMovedNs_ = wallNow();
                    break;
                default:
                    break;
            }
        }
    }

    void keyDown(const SDL_KeyboardEvent& e, KeySink& keys) {
        if (e.repeat) return;  // the virtual keyboard repeats by itself
        int sc = e.keysym.scancode;
        if (sc < 0 || sc >= kSdlScancodeLimit) return;
        bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
        bool alt = (e.keysym.mod & KMOD_ALT) != 0;
        switch (hostHotkey(sc, ctrl, alt)) {
            case Hotkey::ToggleFullscreen: {
                const int monitor = SDL_GetWindowDisplayIndex(window_);
                setFullscreen(!fullscreen(), monitor >= 0 ? monitor : options_.displayIndex);
                return;
            }
            case Hotkey::Screenshot:
                saveScreenshot();
                return;
            case Hotkey::ToggleRecording:
                toggleRecording();
                return;
            case Hotkey::None:
                break;
        }
        std::optional<ScanKey> key = translateKey(sc, ctrl, alt);
        if (!key) return;
        if (key->pause) {
            keys.keyDown(*key);  // Pause has no release code
        } else if (*key == kCtrlBreakKey) {
            keys.keyDown(*key);  // Break sends make and break at once, and never repeats
            keys.keyUp(*key);
        } else {
            if (held_[sc]) keys.keyUp(*held_[sc]);
            held_[sc] = key;
            keys.keyDown(*key);
        }
    }

    void keyUp(const SDL_KeyboardEvent& e, KeySink& keys) {
        int sc = e.keysym.scancode;
        if (sc < 0 || sc >= kSdlScancodeLimit || !held_[sc]) return;
        // The release matches what was pressed, even if the modifiers changed meanwhile.
        keys.keyUp(*held_[sc]);
        held_[sc].reset();
    }

    void releaseAll(KeySink& keys) {
        for (auto& key : held_) {
            if (key) keys.keyUp(*key);
            key.reset();
        }
    }

    void dropTextures() {
        if (prescaled_) SDL_DestroyTexture(prescaled_);
        if (native_) SDL_DestroyTexture(native_);
        prescaled_ = native_ = nullptr;
    }

    // Makes `texture` a w x h texture of the given access and filtering, unless it is one.
    bool ensureTexture(SDL_Texture*& texture, int w, int h, int access, SDL_ScaleMode mode) {
        int tw = 0, th = 0;
        if (texture && SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) == 0 && tw == w &&
            th == h) {
            return true;
        }
        if (texture) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, w, h);
        if (!texture) return false;
        SDL_SetTextureScaleMode(texture, mode);
        return true;
    }

    void draw() {
        if (!renderer_) {
            drawOnCpu();
        } else {
            drawOnGpu();
        }
        changed_ = dirty_ = false;
        std::fill(changedRows_.begin(), changedRows_.end(), 0);
        lastRefreshNs_ = wallNow();
    }

    void drawOnCpu() {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        PictureShape shape{last_.width, last_.height, last_.displayAspectW, last_.displayAspectH};
        Rect place = placePicture(shape, surface->w, surface->h, options_.squarePixels,
                                  options_.integerScaling);
        if (place.x < 0 || place.y < 0) {  // a window smaller than whole pixels allow
            place = placePicture(shape, surface->w, surface->h, options_.squarePixels, false);
        }
        if (place.width <= 0 || place.height <= 0) return;
        // Blending works byte by byte, so any 8-bit-per-channel 32-bit layout can be drawn
        // into directly; anything else goes through a buffer of our own and a conversion.
        const SDL_PixelFormat* format = surface->format;
        bool direct = format->BytesPerPixel == 4 && format->Rloss == 0 && format->Gloss == 0 &&
                      format->Bloss == 0;
        const SDL_PixelFormat* drawFormat = direct ? format : argbFormat();
        std::array<uint32_t, 256> colors;
        for (int i = 0; i < 256; ++i) {
            const Rgb& c = last_.palette[i];
            colors[i] = SDL_MapRGB(drawFormat, c.r, c.g, c.b);
        }
        if (place != scalerPlace_ || last_.width != scalerSrcW_ || last_.height != scalerSrcH_) {
            scaler_.configure(last_.width, last_.height, place.width, place.height,
                              !options_.integerScaling);
            scalerPlace_ = place;
            scalerSrcW_ = last_.width;
            scalerSrcH_ = last_.height;
            dirty_ = true;
        }
        if (dirty_) SDL_FillRect(surface, nullptr, SDL_MapRGB(format, 0, 0, 0));
        SDL_Rect dst{place.x, place.y, place.width, place.height};
        if (direct) {
            // The surface keeps the last picture drawn: only the rows that changed since are
            // drawn again and sent to the display.
            if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
            auto* pixels = static_cast<uint8_t*>(surface->pixels) +
                           static_cast<size_t>(place.y) * surface->pitch + place.x * 4;
            if (dirty_) changedRows_.assign(static_cast<size_t>(last_.height), 1);
            scaler_.drawChanged(last_.pixels.data(), colors.data(),
                                reinterpret_cast<uint32_t*>(pixels), surface->pitch,
                                changedRows_.data(), bands_);
            if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
            if (!dirty_) {
                updates_.clear();
                for (const SoftScaler::Band& b : bands_) {
                    updates_.push_back({place.x, place.y + b.first, place.width, b.end - b.first});
                }
                if (!updates_.empty()) {
                    SDL_UpdateWindowSurfaceRects(window_, updates_.data(),
                                                 static_cast<int>(updates_.size()));
                }
                return;
            }
        } else {
            SDL_Surface* buffer = SDL_CreateRGBSurfaceWithFormat(0, place.width, place.height, 32,
                                                                 SDL_PIXELFORMAT_ARGB8888);
            if (!buffer) return;
            scaler_.draw(last_.pixels.data(), colors.data(), static_cast<uint32_t*>(buffer->pixels),
                         buffer->pitch);
            SDL_BlitSurface(buffer, nullptr, surface, &dst);
            SDL_FreeSurface(buffer);
        }
        if (dirty_) {
            SDL_UpdateWindowSurface(window_);
        } else {
            SDL_UpdateWindowSurfaceRects(window_, &dst, 1);
        }
    }

    const SDL_PixelFormat* argbFormat() {
        if (!argb_) argb_ = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
        return argb_;
    }

    void drawOnGpu() {
        if (!ensureTexture(native_, last_.width, last_.height, SDL_TEXTUREACCESS_STREAMING,
                           SDL_ScaleModeNearest)) {
            return;
        }
        std::array<uint32_t, 256> argb;
        for (int i = 0; i < 256; ++i) {
            const Rgb& c = last_.palette[i];
            argb[i] = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(native_, nullptr, &pixels, &pitch) != 0) return;
        for (int y = 0; y < last_.height; ++y) {
            auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            const uint8_t* src = last_.pixels.data() + static_cast<size_t>(y) * last_.width;
            for (int x = 0; x < last_.width; ++x) dst[x] = argb[src[x]];
        }
        SDL_UnlockTexture(native_);

        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(renderer_, &outW, &outH);
        Rect place =
            placePicture({last_.width, last_.height, last_.displayAspectW, last_.displayAspectH},
                         outW, outH, options_.squarePixels, options_.integerScaling);
        SDL_Rect dst{place.x, place.y, place.width, place.height};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        int fx = prescaleFactor(last_.width, place.width);
        int fy = prescaleFactor(last_.height, place.height);
        bool exact = fx * last_.width == place.width && fy * last_.height == place.height;
        if (exact || !targets_ ||
            !ensureTexture(prescaled_, fx * last_.width, fy * last_.height,
                           SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear)) {
            SDL_RenderCopy(renderer_, native_, nullptr, &dst);
        } else {
            SDL_SetRenderTarget(renderer_, prescaled_);
            SDL_RenderCopy(renderer_, native_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, prescaled_, nullptr, &dst);
        }
        SDL_RenderPresent(renderer_);
    }

    WindowOptions options_;
    std::string home_;           // shown as ~ in the title
    std::string captureFolder_;  // where Ctrl+F5 and Ctrl+F7 save
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* native_ = nullptr;     // the frame at its own size
    SDL_Texture* prescaled_ = nullptr;  // enlarged by whole pixels, for sharp bilinear
    SoftScaler scaler_;                 // without a renderer: drawing on the CPU
    Rect scalerPlace_;
    int scalerSrcW_ = 0, scalerSrcH_ = 0;
    SDL_PixelFormat* argb_ = nullptr;
    bool vsync_ = false;
    bool targets_ = false;
    Nanos refreshNs_ = 0;  // 0: unknown, or no vsync
    Nanos lastRefreshNs_ = 0;
    bool managerFullscreen_ = true;  // a window manager handles fullscreen
    bool ownFullscreen_ = false;     // covering the monitor by ourselves (no window manager)
    Rect windowed_;                  // where the window was before that
    Nanos pointerMovedNs_ = 0;
    bool pointerShown_ = true;
    FramePacer pacer_;
    bool windowWants_ = false;
    bool changed_ = false;              // last_ holds a frame not yet drawn
    bool dirty_ = false;                // the window needs drawing again (resized, exposed, ...)
    Frame last_;                        // the newest frame shown, kept for redraws and screenshots
    std::vector<uint8_t> changedRows_;  // per row of last_: changed since the last draw
    std::vector<SoftScaler::Band> bands_;
    std::vector<SDL_Rect> updates_;
    std::array<std::optional<ScanKey>, kSdlScancodeLimit> held_{};
    std::unique_ptr<Recorder> recorder_;
};

}  // namespace

bool WindowFrontend::displayAvailable() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // Without a display server to talk to, don't let SDL probe its drivers: some of them
    // complain on stderr. A console driver can still be chosen with SDL_VIDEODRIVER.
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // The dummy and offscreen drivers "work" but nobody would see the window.
    bool seen = driver && std::strcmp(driver, "dummy") != 0 &&
                std::strcmp(driver, "offscreen") != 0 && SDL_GetNumVideoDisplays() > 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return seen;
}

std::unique_ptr<WindowFrontend> makeWindowFrontend(const WindowOptions& options) {
    return std::make_unique<SdlWindowFrontend>(options);
}

}  // namespace pc
