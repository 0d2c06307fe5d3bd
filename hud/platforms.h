#pragma once
// Moves its object along its parent's −z at a constant speed.

#include <string_view>

#include "engine/scene/component.h"

namespace hud {

class Platforms : public engine::Cloneable<Platforms> {
public:
    /// Units per second.
    float speed = 10;

    void Update() override;
    std::string_view type_name() const override { return "Platforms"; }
};

}  // namespace hud
