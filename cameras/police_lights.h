#pragma once
// Police bikes' flashing lights: while `activeLight` is on, the lights take turns in two groups
// (even and odd entries); off, they stay dark.

#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Light;
}

namespace cameras {

class Police_Lights : public engine::Cloneable<Police_Lights> {
public:
    /// The lights flash.
    bool activeLight = false;
    /// The flashing lights; entries may be empty.
    std::vector<engine::Ref<engine::Light>> lights;
    /// Intensity of a lit light.
    float intensity = 6;
    /// Group changes per second.
    float flashRate = 6;

    /// Starts (true) or stops (false) the flashing.
    void TurnLights(bool on);

    void Start() override;
    void Update() override;
    std::string_view type_name() const override { return "Police_Lights"; }

private:
    void Show(int lit_group);
    float clock_ = 0;
};

}  // namespace cameras
