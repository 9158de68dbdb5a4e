// The display window of `handheld run` (screen_display.h).
#include "screen_display.h"

#include <cstdlib>

#ifdef HANDHELD_WITH_SDL2
#include <SDL.h>
#endif

namespace handheld {

namespace {

bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != 0;
}

// Screen images larger than this are not a handheld's and are refused before any window.
constexpr int kLargestScreenSide = 4096;

bool UsableSource(const ScreenSource& s) {
    return s.pixels != nullptr && s.frame != nullptr && s.width > 0 && s.height > 0 &&
           s.width <= kLargestScreenSide && s.height <= kLargestScreenSide &&
           s.stride >= s.width * 4;
}

}  // namespace

std::string ShowingVideoDrivers(std::string& reason) {
#ifdef HANDHELD_WITH_SDL2
    if (EnvironmentSet("SDL_VIDEODRIVER")) return std::getenv("SDL_VIDEODRIVER");
    std::string drivers;
    if (EnvironmentSet("WAYLAND_DISPLAY")) {
        // A display name that is not a path is looked for in XDG_RUNTIME_DIR; without it the
        // Wayland library only complains on standard error.
        if (std::getenv("WAYLAND_DISPLAY")[0] == '/' || EnvironmentSet("XDG_RUNTIME_DIR")) {
            drivers = "wayland";
        } else {
            reason = "WAYLAND_DISPLAY is set but XDG_RUNTIME_DIR is not";
        }
    }
    if (EnvironmentSet("DISPLAY")) drivers += drivers.empty() ? "x11" : ",x11";
    if (drivers.empty() && reason.empty()) reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return drivers;
#else
    reason = "this build has no SDL2";
    return "";
#endif
}

bool DisplayPossible(std::string& reason) {
    return !ShowingVideoDrivers(reason).empty();
}

#ifdef HANDHELD_WITH_SDL2

struct ScreenDisplay::Impl {
    ScreenSource source;
    InputSink sink;
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    uint32_t wakeEvent = 0;  // an event type that only wakes Run()
    std::atomic<bool> stopAsked{false};
    bool closed = false;
    bool deviceGone = false;
    bool buttonHeld = false;
    bool haveFrame = false;
    uint64_t shownFrame = 0;
    uint64_t framesShown = 0;

    ~Impl() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Forward(const SDL_Event& event) {
        std::optional<DeviceInput> input = TranslateEvent(event, source.width, source.height);
        if (!input) return true;
        // While the stylus is down the mouse stays ours outside the window too, so the release
        // is never lost; capture is not there on every video driver, which only costs that.
        if (input->kind == proto::kStylusDown) {
            buttonHeld = true;
            SDL_CaptureMouse(SDL_TRUE);
        } else if (input->kind == proto::kStylusUp) {
            if (!buttonHeld) return true;  // a press that began outside the window
            buttonHeld = false;
            SDL_CaptureMouse(SDL_FALSE);
        }
        return sink(*input);
    }

    void Present() {
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
};

ScreenDisplay::ScreenDisplay() : impl_(std::make_unique<Impl>()) {}
ScreenDisplay::~ScreenDisplay() = default;

bool ScreenDisplay::Open(const std::string& title, const ScreenSource& source, InputSink sink,
                         std::string& error) {
    Impl& d = *impl_;
    if (d.window) {
        error = "the display is already open";
        return false;
    }
    if (!UsableSource(source)) {
        error = "the screen image is not usable";
        return false;
    }
    // Only the drivers that show a window here: where none works SDL would otherwise fall back
    // to one that shows nothing (offscreen) and the window would wait for a person who cannot
    // see it.
    const std::string drivers = ShowingVideoDrivers(error);
    if (drivers.empty()) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    d.videoStarted = true;
    d.source = source;
    d.sink = std::move(sink);
    d.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                source.width, source.height, SDL_WINDOW_SHOWN);
    if (d.window) {
        d.renderer = SDL_CreateRenderer(d.window, -1, 0);
        if (!d.renderer) d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (d.renderer) {
        // XRGB8888 is BGRX in memory on the little-endian hosts the device runs on.
        d.texture = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, source.width, source.height);
    }
    if (!d.texture) {
        error = std::string("cannot open the screen window: ") + SDL_GetError();
        impl_ = std::make_unique<Impl>();
        return false;
    }
    d.wakeEvent = SDL_RegisterEvents(1);
    return true;
}

bool ScreenDisplay::Step() {
    Impl& d = *impl_;
    if (!d.texture) return false;
    SDL_Event event;
    bool exposed = false;
    while (!d.closed && !d.deviceGone && SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            d.closed = true;
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            exposed = true;
        } else if (!d.Forward(event)) {
            d.deviceGone = true;
        }
    }
    if (d.closed || d.deviceGone || d.stopAsked.load()) return false;

    uint64_t frame = d.source.frame->load(std::memory_order_acquire);
    if (!d.haveFrame || frame != d.shownFrame) {
        SDL_UpdateTexture(d.texture, nullptr, d.source.pixels, d.source.stride);
        d.haveFrame = true;
        d.shownFrame = frame;
        ++d.framesShown;
        d.Present();
    } else if (exposed) {
        d.Present();
    }
    return true;
}

void ScreenDisplay::Run(const std::function<bool()>& alive) {
    constexpr int kStepMilliseconds = 16;  // about 60 frames a second
    while (Step()) {
        if (alive && !alive()) {
            impl_->deviceGone = true;
            return;
        }
        SDL_WaitEventTimeout(nullptr, kStepMilliseconds);
    }
}

void ScreenDisplay::RequestStop() {
    impl_->stopAsked.store(true);
    if (impl_->wakeEvent != 0 && impl_->wakeEvent != static_cast<uint32_t>(-1)) {
        SDL_Event wake{};
        wake.type = impl_->wakeEvent;
        SDL_PushEvent(&wake);
    }
}

bool ScreenDisplay::closedByUser() const {
    return impl_->closed;
}

uint64_t ScreenDisplay::framesShown() const {
    return impl_->framesShown;
}

bool ScreenDisplay::ReadShownPixels(std::vector<uint32_t>& out) const {
    const Impl& d = *impl_;
    if (!d.renderer) return false;
    out.assign(static_cast<size_t>(d.source.width) * static_cast<size_t>(d.source.height), 0);
    return SDL_RenderReadPixels(d.renderer, nullptr, SDL_PIXELFORMAT_RGB888, out.data(),
                                d.source.width * 4) == 0;
}

#else  // without SDL2 there is never a window

struct ScreenDisplay::Impl {};
ScreenDisplay::ScreenDisplay() : impl_(std::make_unique<Impl>()) {}
ScreenDisplay::~ScreenDisplay() = default;
bool ScreenDisplay::Open(const std::string&, const ScreenSource&, InputSink, std::string& error) {
    error = "this build has no SDL2";
    return false;
}
bool ScreenDisplay::Step() {
    return false;
}
void ScreenDisplay::Run(const std::function<bool()>&) {}
void ScreenDisplay::RequestStop() {}
bool ScreenDisplay::closedByUser() const {
    return false;
}
uint64_t ScreenDisplay::framesShown() const {
    return 0;
}
bool ScreenDisplay::ReadShownPixels(std::vector<uint32_t>&) const {
    return false;
}

#endif

}  // namespace handheld
