#pragma once
// An OpenGL ES 3.0 context without a window or a display server (EGL on Mesa's surfaceless
// platform), and the GLES renderer on it: pictures for headless runs, CI and level tools.

#include <memory>
#include <string>

namespace engine {
class Renderer;
class Window;
class World;

/// A windowless context standing in for a window of `width` × `height` pixels; it draws only
/// into render targets and has nothing to present. Null, with the reason in `error`, when EGL
/// or the surfaceless platform is missing.
std::unique_ptr<Window> CreateOffscreenContext(int width, int height, std::string* error = nullptr);

/// The GLES renderer on its own off-screen context, for Capture and ReadPixels; it is not a frame
/// loop service. Null (and an error line) when no context or renderer could start.
std::unique_ptr<Renderer> CreateOffscreenGlesRenderer(World& world, int width, int height);
}  // namespace engine
