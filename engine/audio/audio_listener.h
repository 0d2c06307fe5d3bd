#pragma once
// The ears of the scene; put one on the active camera. The first shown, enabled listener is used;
// without one the ears stay where they were last placed (the origin at start).

#include <string_view>

#include "engine/scene/component.h"

namespace engine {

class AudioListener : public Cloneable<AudioListener> {
public:
    std::string_view type_name() const override { return "AudioListener"; }
};

}  // namespace engine
