#pragma once
// The bike follow camera; the rider's touch controls reach the bike through it.

#include <string_view>

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class GameObject;
}
namespace vehicle {
class BikeControl;
}

namespace cameras {

class BikeCamera : public engine::Cloneable<BikeCamera> {
public:
    /// The followed bike's object (the one with its drive controller); empty before a bike is
    /// chosen.
    engine::Ref<engine::GameObject> target;
    /// Drive controller of the followed bike.
    engine::Ref<vehicle::BikeControl> bikeScript;

    /// Follows `bike` from now on.
    void ChangerBikeTarget(vehicle::BikeControl& bike);

    std::string_view type_name() const override { return "BikeCamera"; }
};

}  // namespace cameras
