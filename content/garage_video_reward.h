#pragma once
// The plain garage's video button: asks for a rewarded video the way every reward in the game
// does, and counts on screen the videos watched to the end, so each advert setting shows.

#include <string_view>

#include "engine/component.h"
#include "engine/handle.h"

namespace engine::ui {
class Text;
}
namespace services {
class Rewarded_Ads;
}

namespace content {

class GarageVideoReward : public engine::Cloneable<GarageVideoReward> {
public:
    engine::Ref<services::Rewarded_Ads> ads;
    /// Shows the count; may be empty.
    engine::Ref<engine::ui::Text> label;
    /// Videos watched to the end in this visit.
    int rewards = 0;

    /// Bound to the button: registers the reward once and asks for a video.
    void WatchVideo();
    /// The reward: one more on the count.
    void Reward();

    void Start() override;
    void OnDestroy() override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "GarageVideoReward"; }

private:
    void ShowCount();
};

}  // namespace content
