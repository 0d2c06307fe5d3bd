#pragma once
// The SDL2 window with an OpenGL ES 3.0 context, and the device input it reads each frame.

#include <memory>

namespace engine {
class Window;
class World;
struct WindowSettings;

/// Starts SDL's video, events and controllers ahead of the window (CreateSdlWindow does when
/// this was not called). SDL may fork a helper as it starts (the session bus launcher): threads
/// begun after it cannot be caught by that fork holding a lock. False (and an error line) when
/// SDL cannot start.
bool StartSdlVideo();
/// Opens the window and its context and hooks the world's input, vibration, quit and
/// focus/pause notices to it. Null (and an error line) when SDL or the context cannot start.
std::unique_ptr<Window> CreateSdlWindow(World& world, const WindowSettings& settings);
/// Whether there is any display to open a window on (an X or Wayland display, or a video
/// driver chosen by hand), asked without starting SDL, whose probing prints each failure.
bool SdlDisplayAvailable();
}  // namespace engine
