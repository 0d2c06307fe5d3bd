#pragma once
// The OpenGL ES 3.0 renderer (desktop Mesa and phones alike). Draws into the given window's
// context; the window must outlive nothing the renderer needs (it holds the context alive).

#include <memory>

namespace engine {
class Renderer;
class Window;
class World;

/// The renderer for `window`; null (and an error line) when the context lacks OpenGL ES 3.0 or a
/// shader fails to build.
std::unique_ptr<Renderer> CreateGlesRenderer(World& world, Window& window);
}  // namespace engine
