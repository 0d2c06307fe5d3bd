#pragma once
// Photo mode's free camera. While this component is enabled photo mode is on and the bike
// follow camera leaves the camera alone; the flying, field-of-view and screenshot behaviour
// belongs to the photo-mode work and is not here yet.

#include <string_view>

#include "engine/scene/component.h"

namespace cameras {

class Photography_CameraScript final : public engine::Cloneable<Photography_CameraScript> {
public:
    std::string_view type_name() const override { return "Photography_CameraScript"; }
};

}  // namespace cameras
