#include "engine/sdl/sdl_window.h"

#include <EGL/egl.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/sdl/sdl_library.h"
#include "engine/sdl/sdl_window_impl.h"

namespace engine {

bool SdlDisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

namespace {
using sdl::Sdl;
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;
// One start for each display, which quits it once: a start made ahead goes to the next window.
bool started_ahead = false;

bool StartSubsystems() {
    if (!sdl::OpenSdl())
        return false;
    // Touches must not also move the mouse pointer: fingers are pointers of their own.
    Sdl().SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    Sdl().SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // On X11 the ES profile through GLX presents by shared memory on software rasterisers, where
    // the ES library's EGL sends every frame down the socket: 1 ms against 5 at 1280 × 720. SDL
    // falls back to EGL by itself where GLX offers no ES 3 profile.
    Sdl().SetHint(SDL_HINT_OPENGL_ES_DRIVER, "0");
    if (Sdl().InitSubSystem(kSubsystems) != 0) {
        Log::Error(std::string("SDL could not start: ") + Sdl().GetError());
        return false;
    }
    return true;
}

}  // namespace

bool StartSdlVideo() {
    if (!started_ahead)
        started_ahead = StartSubsystems();
    return started_ahead;
}

std::unique_ptr<Window> CreateSdlWindow(World& world, const WindowSettings& settings) {
    if (!std::exchange(started_ahead, false) && !StartSubsystems())
        return nullptr;
    auto display = std::make_shared<sdl::SdlDisplay>();
    display->windowed_w = settings.width;
    display->windowed_h = settings.height;
    Sdl().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    Sdl().GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    Sdl().GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    Sdl().GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Sdl().GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Sdl().GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (settings.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (settings.high_dpi)
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    else if (settings.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    display->window =
        Sdl().CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                           settings.width, settings.height, flags);
    if (!display->window) {
        Log::Error(std::string("Cannot open the window: ") + Sdl().GetError());
        return nullptr;
    }
    display->context = Sdl().GL_CreateContext(display->window);
    if (!display->context) {
        Log::Error(std::string("Cannot create an OpenGL ES 3.0 context: ") + Sdl().GetError());
        return nullptr;
    }
    return std::make_unique<sdl::SdlWindow>(world, std::move(display), settings.vsync);
}

}  // namespace engine

namespace engine::sdl {

SdlDisplay::~SdlDisplay() {
    if (context)
        Sdl().GL_DeleteContext(context);
    if (window)
        Sdl().DestroyWindow(window);
    Sdl().QuitSubSystem(kSubsystems);
}

SdlWindow::SdlWindow(World& world, std::shared_ptr<SdlDisplay> display, bool vsync)
    : world_(world), display_(std::move(display)) {
    SetVsync(vsync);
    UpdateSizes();
    router_.OpenControllers();
    world_.input().SetVibrator(
        [](void* self, float seconds, float strength) {
            static_cast<SdlWindow*>(self)->router_.Rumble(seconds, strength);
        },
        this);
}

SdlWindow::~SdlWindow() {
    world_.input().SetVibrator(nullptr, nullptr);
}

namespace {

// The size of the surface GL really draws to, asked of EGL or GLX (loaded through SDL, which
// opened one of them). SDL takes a fullscreen switch for done at once; a window manager that
// refuses it leaves SDL with a size the window never had.
bool EglSurfaceSize(int& w, int& h) {
    using GetDisplay = EGLDisplay (*)();
    using GetSurface = EGLSurface (*)(EGLint);
    using Query = EGLBoolean (*)(EGLDisplay, EGLSurface, EGLint, EGLint*);
    static auto get_display =
        reinterpret_cast<GetDisplay>(Sdl().GL_GetProcAddress("eglGetCurrentDisplay"));
    static auto get_surface =
        reinterpret_cast<GetSurface>(Sdl().GL_GetProcAddress("eglGetCurrentSurface"));
    static auto query = reinterpret_cast<Query>(Sdl().GL_GetProcAddress("eglQuerySurface"));
    if (!get_display || !get_surface || !query)
        return false;
    EGLDisplay display = get_display();
    EGLSurface surface = get_surface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE)
        return false;
    EGLint sw = 0, sh = 0;
    if (!query(display, surface, EGL_WIDTH, &sw) || !query(display, surface, EGL_HEIGHT, &sh) ||
        sw <= 0 || sh <= 0)
        return false;
    w = sw;
    h = sh;
    return true;
}

bool GlxSurfaceSize(int& w, int& h) {
    // GLX's own types, kept opaque: a display pointer and an X id.
    using GetDisplay = void* (*)();
    using GetDrawable = unsigned long (*)();
    using Query = void (*)(void*, unsigned long, int, unsigned int*);
    constexpr int kGlxWidth = 0x801D, kGlxHeight = 0x801E;
    static auto get_display =
        reinterpret_cast<GetDisplay>(Sdl().GL_GetProcAddress("glXGetCurrentDisplay"));
    static auto get_drawable =
        reinterpret_cast<GetDrawable>(Sdl().GL_GetProcAddress("glXGetCurrentDrawable"));
    static auto query = reinterpret_cast<Query>(Sdl().GL_GetProcAddress("glXQueryDrawable"));
    if (!get_display || !get_drawable || !query)
        return false;
    void* display = get_display();
    unsigned long drawable = get_drawable();
    if (!display || !drawable)
        return false;
    unsigned int sw = 0, sh = 0;
    query(display, drawable, kGlxWidth, &sw);
    query(display, drawable, kGlxHeight, &sh);
    if (sw == 0 || sh == 0)
        return false;
    w = static_cast<int>(sw);
    h = static_cast<int>(sh);
    return true;
}

// Each library resolves the other's names to empty GL stubs that write nothing, so the one SDL
// did not open leaves the size at 0 and counts as no answer.
bool SurfaceSize(int& w, int& h) {
    return EglSurfaceSize(w, h) || GlxSurfaceSize(w, h);
}

}  // namespace

void SdlWindow::UpdateSizes() {
    Sdl().GetWindowSize(display_->window, &window_w_, &window_h_);
    Sdl().GL_GetDrawableSize(display_->window, &drawable_w_, &drawable_h_);
    int real_w = 0, real_h = 0;
    if (Sdl().GL_GetCurrentContext() == display_->context && SurfaceSize(real_w, real_h) &&
        (real_w != drawable_w_ || real_h != drawable_h_)) {
        // The window is as big as its surface; screen units keep their ratio to pixels.
        if (drawable_w_ > 0 && drawable_h_ > 0) {
            window_w_ = window_w_ * real_w / drawable_w_;
            window_h_ = window_h_ * real_h / drawable_h_;
        }
        drawable_w_ = real_w;
        drawable_h_ = real_h;
    }
    world_.input().SetScreenSize(
        {static_cast<float>(drawable_w_), static_cast<float>(drawable_h_)});
}

bool SdlWindow::fullscreen() const {
    return (Sdl().GetWindowFlags(display_->window) &
            (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void SdlWindow::SetFullscreen(bool on) {
    if (on == fullscreen())
        return;
    SDL_Window* w = display_->window;
    if (on) {
        Sdl().GetWindowSize(w, &display_->windowed_w, &display_->windowed_h);
        Sdl().GetWindowPosition(w, &display_->windowed_x, &display_->windowed_y);
    }
    Sdl().SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!on && display_->windowed_w > 0 && display_->windowed_h > 0) {
        // Without a window manager to undo it, the window keeps the screen's size.
        Sdl().SetWindowSize(w, display_->windowed_w, display_->windowed_h);
        Sdl().SetWindowPosition(w, display_->windowed_x, display_->windowed_y);
    }
    UpdateSizes();
}

void SdlWindow::SetVsync(bool on) {
    // Adaptive sync first where the driver has it, then plain.
    if (on && Sdl().GL_SetSwapInterval(-1) == 0)
        return;
    Sdl().GL_SetSwapInterval(on ? 1 : 0);
}

void SdlWindow::SwapBuffers() {
    Sdl().GL_SwapWindow(display_->window);
}

void SdlWindow::MakeContextCurrent() {
    if (Sdl().GL_GetCurrentContext() != display_->context)
        Sdl().GL_MakeCurrent(display_->window, display_->context);
}

void SdlWindow::BeginFrame() {
    SDL_Event e;
    while (Sdl().PollEvent(&e)) HandleEvent(e);
    UpdateSizes();
}

void SdlWindow::HandleEvent(const SDL_Event& e) {
    Input& input = world_.input();
    switch (e.type) {
        case SDL_QUIT:
            world_.RequestQuit();
            return;
        case SDL_APP_WILLENTERBACKGROUND:
            if (!paused_) {
                paused_ = true;
                world_.SetAppPaused(true);
            }
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            if (paused_) {
                paused_ = false;
                world_.SetAppPaused(false);
            }
            return;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    world_.RequestQuit();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateSizes();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Keys let go while unfocused would otherwise stay held.
                    input.ReleaseAll();
                    router_.ForgetFingers();
                    world_.SetAppFocused(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    world_.SetAppFocused(true);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (!paused_) {
                        paused_ = true;
                        world_.SetAppPaused(true);
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    if (paused_) {
                        paused_ = false;
                        world_.SetAppPaused(false);
                    }
                    break;
                default:
                    break;
            }
            return;
        case SDL_KEYDOWN:
            if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat)
                SetFullscreen(!fullscreen());
            break;
        default:
            break;
    }
    router_.Handle(e, input, drawable_w_, drawable_h_, window_w_, window_h_);
}

}  // namespace engine::sdl
