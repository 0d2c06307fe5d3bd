#pragma once
// The app's window and its device input. The window backend is a frame-loop service: at the
// start of every frame it reads the devices into the world's input state, and it owns the
// graphics context the renderer draws with.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/subsystem.h"

namespace engine {

struct WindowSettings {
    std::string title = "Wheelie";
    /// Size in screen units (pixels, scaled on high-DPI screens).
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
    bool high_dpi = true;
    /// Never shown: for drawing off screen (tests, screenshots, headless capture).
    bool hidden = false;
};

/// Reads the window options from the command line: --fullscreen, --windowed and
/// --resolution WxH (or --resolution=WxH). Other arguments are left alone. False and `error` on a
/// malformed value.
bool ParseWindowArgs(const std::vector<std::string>& args, WindowSettings& settings,
                     std::string* error = nullptr);

class Window : public Subsystem {
public:
    /// Size of the drawable area in pixels (larger than the window size on high-DPI screens).
    virtual int drawable_width() const = 0;
    virtual int drawable_height() const = 0;
    virtual bool fullscreen() const = 0;
    /// Switches between fullscreen (desktop resolution) and windowed; F11 does the same.
    virtual void SetFullscreen(bool on) = 0;
    virtual void SetVsync(bool on) = 0;
    /// Presents the frame the renderer has drawn.
    virtual void SwapBuffers() = 0;
    /// Makes this window's graphics context current on the calling thread.
    virtual void MakeContextCurrent() = 0;
    /// Keeps the graphics context alive while held (the renderer outlives nothing it needs).
    virtual std::shared_ptr<void> context_keeper() const = 0;
};

}  // namespace engine
