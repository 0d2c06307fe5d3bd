#pragma once
// One house advert on screen: a bike showcase that runs for a fixed time of real seconds (the
// game may be paused under it) with a countdown and a close button, then reports how it ended
// and removes itself. A failing advert reports at its first frame and shows nothing.

#include <functional>
#include <string_view>

#include "content/bike_poster.h"
#include "engine/platform/advert_service.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine::ui {
class Text;
}

namespace content {

class HouseAdvertShowcase final : public engine::Cloneable<HouseAdvertShowcase> {
public:
    /// Real seconds the showcase runs.
    float duration = 6;
    /// Ends at its first frame with kFailed.
    bool fails = false;
    /// The countdown says what the wait earns ("Reward in 5") instead of the plain seconds.
    bool rewarded = true;
    /// Called once when the advert ends: finished at the end, skipped when closed before.
    std::function<void(engine::ShowResult)> on_end;

    engine::Ref<engine::ui::Text> countdown;
    BikePoster bike;

    /// The close button: ends the advert now.
    void Close();
    /// Real seconds shown so far.
    float elapsed() const { return elapsed_; }

    void Start() override;
    void Update() override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "HouseAdvertShowcase"; }

private:
    void End(engine::ShowResult result);
    void Animate();

    float elapsed_ = 0;
    float home_x_ = 0;  // where the bike stands between rolling in and out
    bool ended_ = false;
};

}  // namespace content
