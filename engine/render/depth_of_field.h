#pragma once
// Image effect on a camera's object: sharp at the focus distance, blurred nearer and farther
// (photo mode). Focuses on `focus_object` when set, else at `focus_distance`.

#include <algorithm>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/scene/world.h"

namespace engine {

class DepthOfField : public Cloneable<DepthOfField> {
public:
    /// Object kept in focus; empty uses `focus_distance`.
    Ref<GameObject> focus_object;
    /// Metres in front of the camera that stay sharp when there is no focus object.
    float focus_distance = 10;
    /// Depth in metres around the focus over which the blur grows to full.
    float focus_range = 8;
    /// Blur radius in pixels of a 1080-line picture at full blur.
    float max_blur = 10;

    /// Distance along the camera's forward axis that is in focus.
    float FocusDistanceFrom(Vec3 camera_position, Vec3 camera_forward) const {
        if (GameObject* o = focus_object.get())
            return std::max(0.0f, Dot(o->transform().position() - camera_position, camera_forward));
        return focus_distance;
    }
    void RemapRefs(const RefRemap& remap) override { remap.Apply(focus_object); }
    std::string_view type_name() const override { return "DepthOfField"; }
};

}  // namespace engine
