#pragma once
// Scene-wide look: ambient light, fog and the sky. A plain record on the renderer
// (Renderer::settings); scenes set it when they load.

#include "engine/core/math.h"

namespace engine {

enum class FogMode { kOff, kLinear, kExponential };

struct RenderSettings {
    /// Light reaching every surface from all around, added to the sun.
    Color ambient{0.42f, 0.45f, 0.52f, 1};
    FogMode fog = FogMode::kLinear;
    Color fog_color{0.70f, 0.78f, 0.88f, 1};
    /// Linear fog: none before `fog_start` metres of view depth, full at `fog_end`.
    float fog_start = 80;
    float fog_end = 500;
    /// Exponential fog: factor exp(−(density × view depth)²).
    float fog_density = 0.004f;
    /// Sky gradient: straight up, at the horizon, and below it.
    Color sky_top{0.28f, 0.48f, 0.85f, 1};
    Color sky_horizon{0.70f, 0.78f, 0.88f, 1};
    Color sky_ground{0.36f, 0.36f, 0.38f, 1};
    /// Brightness of the sun's disc in the sky; 0 hides it.
    float sun_disc = 1;
};

}  // namespace engine
