#pragma once
// Lights. The brightest enabled directional light is the sun: it lights the scene along its
// object's forward axis and casts the shadows. A few point lights nearest the camera (brake
// lights, lamps) add to it; ambient light is in the render settings.

#include <string_view>

#include "engine/core/math.h"
#include "engine/render/render_scene.h"
#include "engine/scene/component.h"

namespace engine {

enum class LightType { kDirectional, kPoint };

class Light : public Cloneable<Light> {
public:
    LightType type = LightType::kDirectional;
    Color color{1, 0.97f, 0.9f, 1};
    float intensity = 1;
    /// Point lights: reach in metres.
    float range = 10;
    /// Directional lights: whether the sun casts shadows (the quality level may still turn them
    /// off).
    bool cast_shadows = true;

    void OnEnable() override { RenderScene::Of(world()).lights.Add(this); }
    void OnDisable() override { RenderScene::Of(world()).lights.Remove(this); }
    std::string_view type_name() const override { return "Light"; }

private:
    template <class>
    friend class RenderList;
    RenderSlot render_slot_;
};

}  // namespace engine
