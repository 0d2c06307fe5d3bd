#pragma once
// Builds the riding scene's on-screen controls in code: the orbit drag surface, throttle,
// brake/reverse, steer left and right, hand brake, nitro, the view and reset buttons, and the
// speedometer, gear letter and tachometer. Held controls go through cameras::RidingInput (pointer
// down and up, each finger on its own, so two thumbs hold two controls) to the follow camera's
// operations.

#include <string>

#include "engine/core/math.h"
#include "engine/scene/handle.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine
namespace engine::ui {
class Button;
class DragSurface;
class Image;
class Text;
}  // namespace engine::ui

namespace cameras {
class BikeCamera;
class RidingInput;
class Zelnor_Pan;
}  // namespace cameras

namespace content {

/// Looks of the controls; canvas units of a 1920×1080 screen canvas.
struct RidingControlsSetting {
    /// Side of a square control button.
    float button_size = 190;
    /// Gap to the screen edges and between buttons.
    float margin = 36;
    /// Colour of the control buttons at rest (see-through so the road shows), and while a
    /// finger holds them.
    engine::Color button_color{0.04f, 0.05f, 0.07f, 0.55f};
    engine::Color held_color{0.95f, 0.6f, 0.1f, 0.8f};
    engine::Color nitro_color{0.1f, 0.35f, 0.75f, 0.55f};
    engine::Color nitro_held_color{0.35f, 0.8f, 1, 0.9f};
    /// Frame inside every button's edge, light so it shows where the dark face does not.
    engine::Color border_color{1, 1, 1, 0.7f};
    float border_width = 5;
    /// Rev dial: side of its round face, and the face's colour.
    float dial_size = 250;
    engine::Color dial_color{0.04f, 0.05f, 0.07f, 0.6f};
    engine::Color label_color{1, 1, 1, 0.9f};
    /// Receives `reset_operation` from the reset button; empty: the bike selection's reset.
    engine::Component* reset_target = nullptr;
    std::string reset_operation = "ResetCurrentVehicle";
};

/// What BuildRidingControls made; every entry is set.
struct RidingControls {
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::ui::DragSurface> pan_surface;
    engine::Ref<cameras::Zelnor_Pan> pan;
    engine::Ref<cameras::RidingInput> input;
    engine::Ref<engine::ui::Button> throttle, brake, left, right, handbrake, nitro, view, reset;
    engine::Ref<engine::ui::Image> dial, needle, nitro_bar;
    engine::Ref<engine::ui::Text> speed, unit, gear;
};

/// Builds the controls as a full-screen group under `parent` (a screen canvas or a shown child
/// of one) and wires them to `camera`: a RidingInput is added to the camera's object, the drag
/// surface becomes the camera's (and its race camera rig's) `theMP`, and the speed widgets its
/// `BikeUI`. A camera without a parent is put under a pivot ("Panner") for the orbit to turn.
/// Call once, inside or outside a build batch.
RidingControls BuildRidingControls(engine::GameObject& parent, cameras::BikeCamera& camera,
                                   const RidingControlsSetting& setting = {});

}  // namespace content
