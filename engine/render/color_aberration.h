#pragma once
// Image effect on a camera's object: red and blue split apart towards the picture's edges (the
// nitro rush). Enable or disable the component to switch it.

#include <string_view>

#include "engine/scene/component.h"

namespace engine {

class ColorAberration : public Cloneable<ColorAberration> {
public:
    /// Channel offset at the corners as a fraction of the picture's width.
    float intensity = 0.012f;
    std::string_view type_name() const override { return "ColorAberration"; }
};

}  // namespace engine
