#pragma once
// A logging aid for trigger objects such as route nodes: names what enters, and for an AI bike
// what its throttle and steering were at this spot.

#include <string_view>

#include "engine/component.h"
#include "engine/handle.h"

namespace vehicle {
class BikeControl;
}

namespace ai {

class Ai_Machine_Learning : public engine::Cloneable<Ai_Machine_Learning> {
public:
    /// The last AI bike that entered.
    engine::Ref<vehicle::BikeControl> myAIBC;

    void OnTriggerEnter(engine::Collider& other) override;
    void RemapRefs(const engine::RefRemap& remap) override;
    std::string_view type_name() const override { return "Ai_Machine_Learning"; }
};

}  // namespace ai
