#pragma once
// A renderer that draws nothing: for --headless runs and tests that do not look at pixels. It
// still culls every camera so its stats say what would have been drawn.

#include <functional>
#include <memory>

namespace engine {
class Renderer;
class World;

/// Makes a renderer that draws pictures without a window (the GLES renderer on an off-screen
/// context) for a screen of `width` × `height` pixels; null when there is none.
using CaptureRendererFactory = std::function<std::unique_ptr<Renderer>(int width, int height)>;

/// The headless renderer. Captures are drawn by a renderer from `capture`, made on the first
/// capture and kept; without one, or when it cannot be made, a capture fails (null, and an
/// error line) rather than hand back a blank picture. Read-backs of render targets are cleared
/// images of the right size.
std::unique_ptr<Renderer> CreateHeadlessRenderer(World& world,
                                                 CaptureRendererFactory capture = nullptr);
}  // namespace engine
