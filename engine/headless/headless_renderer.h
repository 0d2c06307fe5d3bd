#pragma once
// A renderer that draws nothing: for --headless runs and tests that do not look at pixels. It
// still culls every camera so its stats say what would have been drawn.

#include <memory>

namespace engine {
class Renderer;
class World;

/// The headless renderer; its captures and read-backs are cleared images of the right size.
std::unique_ptr<Renderer> CreateHeadlessRenderer(World& world);
}  // namespace engine
