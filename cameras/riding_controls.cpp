/*
 * Builds the touch controls and the tachometer under one root object and wires them to the camera.
 * Button events go to a RidingInput on the camera's object, which passes them on to the
 * BikeCamera; drags that miss the buttons go to a pan shared by the cameras on that object. The
 * input component has to exist before the buttons, because their handlers capture it, and the pan
 * surface has to be created before them to lie underneath. The camera finally receives the dial's
 * widgets, so that it can refresh them.
 */
#include "cameras/riding_controls.h"

#include "cameras/bike_camera.h"
#include "cameras/riding_input.h"
#include "cameras/zelnor_camera.h"
#include "cameras/zelnor_pan.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/drag_surface.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_factory.h"
#include "engine/world.h"

namespace cameras {

using engine::Vec2;
using engine::ui::RectPlacement;

namespace {

/// A held control: down/up of each finger go to `input`.
engine::ui::Button& HeldButton(engine::GameObject& parent, const std::string& name,
                               const RectPlacement& place, const std::string& label,
                               const RidingControlsSetting& s, engine::Ref<RidingInput> input,
                               RideControl control) {
    engine::ui::Button& b = engine::ui::CreateButton(parent, name, place, label, s.button_color);
    b.navigable = false;  // arrows and Enter ride the bike, they do not walk the controls
    // The lambda copies the handle, since the parameter is gone by the time a finger arrives, and
    // tests it at each event.
    b.on_pointer_down.Add([input, control] {
        if (input)
            input->Press(control);
    });
    // RidingInput counts fingers, so a press needs its matching release or the control stays held.
    b.on_pointer_up.Add([input, control] {
        if (input)
            input->Release(control);
    });
    return b;
}

// A control that acts once per click. It has no release handler, because RidingInput::Press
// carries out a tap at once and counts no finger for it.
engine::ui::Button& TapButton(engine::GameObject& parent, const std::string& name,
                              const RectPlacement& place, const std::string& label,
                              const RidingControlsSetting& s, engine::Ref<RidingInput> input,
                              RideControl control) {
    engine::ui::Button& b = engine::ui::CreateButton(parent, name, place, label, s.button_color);
    b.navigable = false;
    b.on_click.Add([input, control] {
        if (input)
            input->Press(control);
    });
    return b;
}

// Finds the label by its child name, "Label"; a button without such a child, or without a text on
// it, is left as it is.
void StyleLabel(engine::ui::Button& b, const RidingControlsSetting& s, float size) {
    if (engine::GameObject* label = b.transform().Find("Label"))
        if (auto* text = label->GetComponent<engine::ui::Text>()) {
            text->font_size = size;
            text->color = s.label_color;
        }
}

}  // namespace

RidingControls BuildRidingControls(engine::GameObject& parent, BikeCamera& camera,
                                   const RidingControlsSetting& s) {
    RidingControls out;
    engine::GameObject& root =
        engine::ui::CreateUiObject(parent, "RidingControls", RectPlacement::Fill());
    out.root = &root;

    // An input component already on the camera's object is reused, so that two of them do not
    // drive the same bike.
    auto* input = camera.game_object().GetComponent<RidingInput>();
    if (!input)
        input = &camera.game_object().AddComponent<RidingInput>();
    input->camera = &camera;
    // With an empty target, a reset goes to the world's CurrentBike instead; see RidingInput::Tap.
    input->resetTarget = s.reset_target;
    input->resetOperation = s.reset_operation;
    out.input = input;

    // First child: beneath every control, so only drags that miss a button orbit the camera.
    engine::ui::DragSurface& surface = engine::ui::CreateDragSurface(root, "Pan");
    out.pan_surface = &surface;
    auto& pan = surface.game_object().AddComponent<Zelnor_Pan>();
    out.pan = &pan;
    camera.theMP = &pan;
    // The race rig reads the same pan, so a drag reaches whichever of the two cameras is moving
    // the view.
    if (auto* rig = camera.game_object().GetComponent<Zelnor_Camera>())
        rig->theMP = &pan;
    // The orbit turns the camera's parent, which follows the bike; a camera standing on its own
    // would stay behind wherever the drag left it.
    engine::Transform& cam = camera.transform();
    // A camera that already has a parent keeps it as its pivot.
    if (!cam.parent()) {
        engine::GameObject& pivot = camera.world().CreateObject("Panner");
        // The pivot is put at the camera's position before the camera is attached, so the two
        // start with no offset between them.
        pivot.transform().SetPosition(cam.position());
        cam.SetParent(&pivot, true);
    }

    const float b = s.button_size, m = s.margin;
    const Vec2 square{b, b};
    // Left thumb: steering, bottom-left.
    out.left = &HeldButton(root, "SteerLeft", RectPlacement::At({0, 1}, {m, -m}, square), "<", s,
                           input, RideControl::left);
    // The second column starts one button and two margins in: with size 100 and margin 20 the left
    // button ends at 120 and this one begins at 140.
    out.right = &HeldButton(root, "SteerRight", RectPlacement::At({0, 1}, {2 * m + b, -m}, square),
                            ">", s, input, RideControl::right);
    // Right thumb: throttle at the edge, brake inside it, nitro and hand brake above them.
    out.throttle =
        &HeldButton(root, "Throttle", RectPlacement::At({1, 1}, {-m, -m}, {b, b * 1.35f}), "GAS", s,
                    input, RideControl::throttle);
    out.brake = &HeldButton(root, "Brake", RectPlacement::At({1, 1}, {-2 * m - b, -m}, square),
                            "BRAKE", s, input, RideControl::brake);
    // The throttle is 1.35 buttons tall, so nitro sits higher than the hand brake: with size 100
    // and margin 20 the throttle ends at 155 and nitro begins at 175.
    out.nitro = &HeldButton(root, "Nitro",
                            RectPlacement::At({1, 1}, {-m, -2 * m - b * 1.35f}, {b, b * 0.7f}),
                            "NITRO", s, input, RideControl::nitro);
    // The brake below is square, so two margins and one button height are enough here: 140 with
    // the same numbers.
    out.handbrake = &HeldButton(root, "HandBrake",
                                RectPlacement::At({1, 1}, {-2 * m - b, -2 * m - b}, {b, b * 0.7f}),
                                "H-BRAKE", s, input, RideControl::handbrake);
    // Replaces the shared button colour. The result of GetComponent is used untested, so this
    // relies on CreateButton putting an Image on the button's own object.
    out.nitro->game_object().GetComponent<engine::ui::Image>()->color = {0.1f, 0.35f, 0.75f, 0.55f};
    // Taps, top-right below the HUD's own corner.
    const Vec2 small{b * 0.7f, b * 0.5f};
    out.view = &TapButton(root, "View", RectPlacement::At({1, 0}, {-m, 170}, small), "VIEW", s,
                          input, RideControl::view);
    // The offset uses the small button's width, not b: with size 100 and margin 20 it is 2 * 20 +
    // 70 = 110 from the right edge.
    out.reset = &TapButton(root, "Reset", RectPlacement::At({1, 0}, {-2 * m - small.x, 170}, small),
                           "RESET", s, input, RideControl::reset);
    // Font sizes follow the label length and button height: single characters get the largest, and
    // the words on the lower buttons the smallest.
    for (engine::ui::Button* button : {out.left.get(), out.right.get()}) StyleLabel(*button, s, 96);
    for (engine::ui::Button* button : {out.throttle.get(), out.brake.get()})
        StyleLabel(*button, s, 44);
    for (engine::ui::Button* button :
         {out.nitro.get(), out.handbrake.get(), out.view.get(), out.reset.get()})
        StyleLabel(*button, s, 34);

    // Speedometer, bottom centre: the needle turns about its foot at the dial's centre.
    engine::ui::Image& dial = engine::ui::CreateImage(
        root, "Tachometer", RectPlacement::At({0.5f, 1}, {0, -m}, {360, 250}),
        {0.05f, 0.06f, 0.08f, 0.55f});
    dial.raycast_target = false;  // drags across the dial still orbit
    out.dial = &dial;
    // The foot lies 0.62 * 250 = 155 below the dial's top, so the 120 long needle, when upright,
    // ends 35 short of it.
    RectPlacement foot = RectPlacement::At({0.5f, 0.62f}, {0, 0}, {8, 120});
    // A pivot of 1 is the lower edge; with the pivot elsewhere the needle would not swing about
    // its foot.
    foot.pivot = {0.5f, 1};
    engine::ui::Image& needle =
        engine::ui::CreateImage(dial.game_object(), "Needle", foot, {1, 0.25f, 0.15f, 1});
    needle.raycast_target = false;
    out.needle = &needle;
    // The starting texts "0", "Km/h" and "N" suit a standing bike until the camera refreshes them.
    out.speed = &engine::ui::CreateText(dial.game_object(), "Speed",
                                        RectPlacement::At({0.5f, 1}, {0, -40}, {300, 90}), "0", 80);
    out.unit = &engine::ui::CreateText(
        dial.game_object(), "Unit", RectPlacement::At({0.5f, 1}, {0, -8}, {300, 36}), "Km/h", 30);
    out.gear = &engine::ui::CreateText(dial.game_object(), "Gear",
                                       RectPlacement::At({1, 0}, {-16, 12}, {80, 70}), "N", 64);

    // BikeCamera::ShowBikeUI works on these handles; nitroBar is left as it was.
    camera.BikeUI.tachometerNeedle = &needle;
    camera.BikeUI.barShiftGUI = &dial;
    camera.BikeUI.speedText = out.speed;
    camera.BikeUI.Kmphtext = out.unit;
    camera.BikeUI.GearText = out.gear;
    return out;
}

}  // namespace cameras
