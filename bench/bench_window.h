#pragma once
// The window and renderer a drawing benchmark runs in: 1280 × 720, no vsync, no high-DPI scaling.
// Header-only, since every bench/*.cpp is a program of its own.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/gles/gles_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/scene/world.h"
#include "engine/sdl/sdl_window.h"

namespace bench {

/// Whether the window is shown: presenting into a hidden window is cheaper than the real thing.
enum class Shown { kNo, kYes };

/// Provides `world` the benchmark's window; null, and `state` skipped with the reason, without
/// a display or when no window opens.
inline engine::Window* ProvideBenchWindow(engine::World& world, benchmark::State& state,
                                          Shown shown) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs DISPLAY (run under Xvfb)");
        return nullptr;
    }
    engine::WindowSettings ws;
    ws.width = 1280;
    ws.height = 720;
    ws.hidden = shown == Shown::kNo;
    ws.vsync = false;
    ws.high_dpi = false;
    auto window = engine::CreateSdlWindow(world, ws);
    if (!window) {
        state.SkipWithError("no window");
        return nullptr;
    }
    return &world.Provide<engine::Window>(std::move(window));
}

/// Provides `world` a GL renderer drawing into `window`; null, and `state` skipped, when it
/// cannot start.
inline engine::Renderer* ProvideBenchRenderer(engine::World& world, benchmark::State& state,
                                              engine::Window& window) {
    auto renderer = engine::CreateGlesRenderer(world, window);
    if (!renderer) {
        state.SkipWithError("no renderer");
        return nullptr;
    }
    return &world.Provide<engine::Renderer>(std::move(renderer));
}

}  // namespace bench
