#pragma once
// Shows the area the rider's bike is in when it arrives there without riding through the area
// changer: a level that starts in the second area, its retry, the next level, a put-back.
// Within `reach` of the changer, along its local x, the changer alone decides.

#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace hud {
class CityChanger;
class Selected_Car_UI;
}  // namespace hud

namespace content {

class AreaKeeper : public engine::Cloneable<AreaKeeper> {
public:
    engine::Ref<hud::CityChanger> changer;
    /// The HUD whose current bike is watched.
    engine::Ref<hud::Selected_Car_UI> theSCUI;
    /// Metres along the changer's local x either side of it that belong to the border.
    float reach = 70;

    void LateUpdate() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    std::string_view type_name() const override { return "AreaKeeper"; }
};

}  // namespace content
