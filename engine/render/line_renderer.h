#pragma once
// A polyline drawn as a flat ribbon turned towards the camera (route guides, aiming lines).

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_scene.h"
#include "engine/scene/component.h"

namespace engine {

class Material;

class LineRenderer : public Cloneable<LineRenderer> {
public:
    /// Points in world space, or in this object's space when `use_world_space` is false.
    std::vector<Vec3> positions;
    bool use_world_space = true;
    /// Joins the last point back to the first.
    bool loop = false;
    /// Width in metres at the first and the last point, interpolated along the line.
    float start_width = 0.1f, end_width = 0.1f;
    Color start_color = Color::White(), end_color = Color::White();
    /// Texture and blending; null draws plain alpha-blended colour.
    std::shared_ptr<Material> material;

    int position_count() const { return static_cast<int>(positions.size()); }
    /// Resizes the point list, keeping the first points.
    void SetPositionCount(int n) { positions.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
    /// Sets point i; ignored outside the list.
    void SetPosition(int i, Vec3 p) {
        if (i >= 0 && i < position_count())
            positions[static_cast<size_t>(i)] = p;
    }
    void SetPositions(std::vector<Vec3> points) { positions = std::move(points); }
    /// Point i in world space.
    Vec3 WorldPosition(int i) const;

    void OnEnable() override { RenderScene::Of(world()).lines.Add(this); }
    void OnDisable() override { RenderScene::Of(world()).lines.Remove(this); }
    std::string_view type_name() const override { return "LineRenderer"; }

private:
    template <class>
    friend class RenderList;
    RenderSlot render_slot_;
};

}  // namespace engine
