#pragma once
// A component whose colour can be driven from outside (UI graphics, materials): animation
// colour and alpha tracks, and the garage's tint effects, go through this.

#include "engine/core/math.h"

namespace engine {

class Tintable {
public:
    virtual ~Tintable() = default;
    virtual Color tint() const = 0;
    virtual void SetTint(Color color) = 0;
};

}  // namespace engine
