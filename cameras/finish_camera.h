#pragma once
// A second camera that rides on the bike, hidden, and shows the bike at the end of a race.

#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class GameObject;
}
namespace races {
class Car_Selection;
}

namespace cameras {

class FinishCamera : public engine::Cloneable<FinishCamera> {
public:
    /// Editor: resting local pose on the bike.
    engine::Vec3 init_Local_Pos;
    engine::Vec3 init_Local_Rot;
    /// The bike's root object, captured at start; empty before.
    engine::Ref<engine::GameObject> initParent;
    /// The finish view is running.
    bool detached = false;
    /// The orbiting parkour variant is running.
    bool parkourEnd = false;
    /// Orbit pivot of the parkour variant; empty otherwise.
    engine::Ref<engine::GameObject> tempParent;
    /// Editor: source of the current bike.
    engine::Ref<races::Car_Selection> theCS;

    std::string_view type_name() const override { return "FinishCamera"; }
};

}  // namespace cameras
