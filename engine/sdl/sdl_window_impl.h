#pragma once
// Backend-private: the SDL window class, exposed for the input routing tests.

#include <SDL2/SDL.h>

#include <memory>

#include "engine/render/window.h"
#include "engine/sdl/sdl_input_router.h"

namespace engine {
class World;
}

namespace engine::sdl {

/// The SDL video subsystem, window and GL context; freed when the last holder lets go.
struct SdlDisplay {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    /// Size and place of the window out of fullscreen, screen units; F11 comes back to them.
    int windowed_w = 0, windowed_h = 0;
    int windowed_x = SDL_WINDOWPOS_CENTERED, windowed_y = SDL_WINDOWPOS_CENTERED;
    ~SdlDisplay();
};

class SdlWindow final : public Window {
public:
    SdlWindow(World& world, std::shared_ptr<SdlDisplay> display, bool vsync);
    ~SdlWindow() override;

    void BeginFrame() override;
    int drawable_width() const override { return drawable_w_; }
    int drawable_height() const override { return drawable_h_; }
    bool fullscreen() const override;
    void SetFullscreen(bool on) override;
    void SetVsync(bool on) override;
    void SwapBuffers() override;
    void MakeContextCurrent() override;
    std::shared_ptr<void> context_keeper() const override { return display_; }

    /// Applies one SDL event (BeginFrame calls this for each queued event).
    void HandleEvent(const SDL_Event& e);
    SdlInputRouter& router() { return router_; }

private:
    /// Reads the window and drawable sizes and hands the drawable to the input (the UI lays out
    /// to it). Runs every frame: a window manager may refuse a size without saying so.
    void UpdateSizes();
    World& world_;
    std::shared_ptr<SdlDisplay> display_;
    SdlInputRouter router_;
    int drawable_w_ = 0, drawable_h_ = 0, window_w_ = 0, window_h_ = 0;
    bool paused_ = false;
};

}  // namespace engine::sdl
