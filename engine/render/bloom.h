#pragma once
// Image effect on a camera's object: parts of the picture brighter than `threshold` glow. Enable
// or disable the component to switch it.

#include <string_view>

#include "engine/scene/component.h"

namespace engine {

class Bloom : public Cloneable<Bloom> {
public:
    /// Brightness (0 … 1, the brightest channel) above which a pixel glows; 1 barely glows.
    float threshold = 0.8f;
    /// Strength of the glow added back.
    float intensity = 1;
    /// Blur radius of the glow in pixels of a 1080-line picture.
    float radius = 12;
    std::string_view type_name() const override { return "Bloom"; }
};

}  // namespace engine
