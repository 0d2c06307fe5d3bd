#pragma once
// The wide trigger round a start checkpoint: its look spins while a rider is near.

#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace races {

class Checkpoint;

class CheckpointTrigger : public engine::Cloneable<CheckpointTrigger> {
public:
    /// Editor: the checkpoint whose look spins.
    engine::Ref<Checkpoint> theC;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    std::string_view type_name() const override { return "CheckpointTrigger"; }

private:
    void SetEffect(engine::Collider& other, bool on);
};

}  // namespace races
