#pragma once
// The start-up splash: shown once per launch; when nobody answers it before its timer runs out,
// the garage loads. Its two answer buttons only mark the splash as handled; what else they do
// is the scene's wiring.

#include <string_view>

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class GameObject;
}

namespace services {

class StartPromp : public engine::Cloneable<StartPromp> {
public:
    /// Build index of the garage.
    static constexpr int kGarageScene = 1;

    /// The splash has been handled in this run of the app (never stored).
    static bool startup;
    /// The splash panel; may be empty.
    engine::Ref<engine::GameObject> splashScreen;
    /// Seconds of game time until the garage loads on its own.
    float timer = 10;

    /// The splash's two answer buttons.
    void Nothanks();
    void Yes_sure();

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "StartPromp"; }
};

}  // namespace services
