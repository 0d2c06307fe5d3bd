#pragma once
// The countdown text on the countdown panel: 3, 2, 1, GO!, one number per beat of the panel's
// animation, with two flags that grow once the race is on.

#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Text;
}

namespace hud {

class Race_Start_Effect : public engine::Cloneable<Race_Start_Effect> {
public:
    /// Beats before "GO!", plus one: the first beat shows 3.
    static constexpr int kStartCount = 4;
    /// Height the flags grow by each second.
    static constexpr float kFlagGrowth = 30;

    engine::Ref<engine::ui::Text> countDownTxt;
    int cd = kStartCount;
    engine::Ref<engine::GameObject> flag1;
    engine::Ref<engine::GameObject> flag2;

    /// One beat: the next number, or "GO!" with the flags.
    void IncreaseText();
    void HideText();

    void OnEnable() override;
    void Update() override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "Race_Start_Effect"; }
};

}  // namespace hud
