#pragma once
// A glow and a row of ghosts drawn over the image where this object's position appears on screen
// (tail lights, street lamps, the sun). Brightness 0 hides it.

#include <string_view>

#include "engine/core/math.h"
#include "engine/render/render_scene.h"
#include "engine/scene/component.h"

namespace engine {

class LensFlare : public Cloneable<LensFlare> {
public:
    /// 0 … any: scales the glow's size and strength; 0 draws nothing.
    float brightness = 1;
    Color color{1, 0.35f, 0.25f, 1};
    /// Glow radius as a fraction of the output height at brightness 1.
    float size = 0.08f;
    /// Ghost discs along the line through the screen centre.
    int ghosts = 3;
    /// Beyond this many metres from the camera the flare fades out; 0: never.
    float fade_distance = 0;

    void OnEnable() override { RenderScene::Of(world()).flares.Add(this); }
    void OnDisable() override { RenderScene::Of(world()).flares.Remove(this); }
    std::string_view type_name() const override { return "LensFlare"; }

private:
    template <class>
    friend class RenderList;
    RenderSlot render_slot_;
};

}  // namespace engine
