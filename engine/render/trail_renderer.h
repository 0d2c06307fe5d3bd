#pragma once
// A ribbon following its object: points are laid down as it moves and fade out after `time`
// seconds (light trails behind a bike). Points live in scaled time; hiding the object clears it.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_scene.h"
#include "engine/scene/component.h"

namespace engine {

class Material;

class TrailRenderer : public Cloneable<TrailRenderer> {
public:
    struct Point {
        Vec3 position;
        double time = 0;  // scaled seconds when laid down
    };

    /// Seconds a point stays.
    float time = 0.5f;
    /// A new point once the object has moved this many metres.
    float min_vertex_distance = 0.1f;
    /// Width in metres at the head (newest) and the tail.
    float start_width = 0.2f, end_width = 0.0f;
    Color start_color = Color::White(), end_color{1, 1, 1, 0};
    /// False stops laying points; the old ones still fade.
    bool emitting = true;
    /// Null draws additive plain colour.
    std::shared_ptr<Material> material;

    /// Points oldest first; the newest is at most `min_vertex_distance` behind the object.
    const std::vector<Point>& points() const { return points_; }
    void Clear() { points_.clear(); }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    std::string_view type_name() const override { return "TrailRenderer"; }

private:
    template <class>
    friend class RenderList;
    RenderSlot render_slot_;
    std::vector<Point> points_;
};

}  // namespace engine
