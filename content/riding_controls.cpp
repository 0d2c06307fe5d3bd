#include "content/riding_controls.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "cameras/bike_camera.h"
#include "cameras/riding_input.h"
#include "cameras/zelnor_camera.h"
#include "cameras/zelnor_pan.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/drag_surface.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_factory.h"

namespace content {

using cameras::BikeCamera;
using cameras::RideControl;
using cameras::RidingInput;
using cameras::Zelnor_Camera;
using cameras::Zelnor_Pan;

using engine::Vec2;
using engine::ui::RectPlacement;

namespace {

/// The button draws `rest`, and `held` while a finger is on it. The image stays white and the
/// state tints carry both colours whole, so a rest colour brighter than the held one in any
/// channel is drawn as it is.
void PressedLook(engine::ui::Button& b, engine::Color rest, engine::Color held) {
    auto* image = b.game_object().GetComponent<engine::ui::Image>();
    if (!image)
        return;
    image->color = engine::Color::White();
    b.colors.normal = b.colors.highlighted = rest;
    b.colors.pressed = held;
    b.colors.disabled = engine::ui::Multiply(rest, engine::Color{1, 1, 1, 0.5f});
}

/// A light frame inside the button's edge: the dark face shows over bright ground, the frame
/// over dark road and shadow.
void AddBorder(engine::ui::Button& b, const RidingControlsSetting& s) {
    const float w = s.border_width;
    const RectPlacement edges[] = {
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, w}},
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, w}},
        {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {w, 0}},
        {{1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {w, 0}},
    };
    for (const RectPlacement& edge : edges)
        engine::ui::CreateImage(b.game_object(), "Border", edge, s.border_color).raycast_target =
            false;
}

/// A round face: a white disc with a soft edge, for tinting.
std::shared_ptr<engine::Texture> DiscTexture() {
    constexpr int kSize = 128;
    auto disc = std::make_shared<engine::Texture>(kSize, kSize, engine::Color::Clear());
    const float r = kSize / 2.0f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            disc->SetPixel(x, y, {1, 1, 1, engine::Clamp01(r - d)});
        }
    return disc;
}

/// A held control: down/up of each finger go to `input`.
engine::ui::Button& HeldButton(engine::GameObject& parent, const std::string& name,
                               const RectPlacement& place, const std::string& label,
                               const RidingControlsSetting& s, engine::Ref<RidingInput> input,
                               RideControl control) {
    engine::ui::Button& b = engine::ui::CreateButton(parent, name, place, label, s.button_color);
    b.navigable = false;  // arrows and Enter ride the bike, they do not walk the controls
    b.on_pointer_down.Add([input, control] {
        if (input)
            input->Press(control);
    });
    b.on_pointer_up.Add([input, control] {
        if (input)
            input->Release(control);
    });
    return b;
}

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

void StyleLabel(engine::ui::Button& b, const RidingControlsSetting& s, float size) {
    if (engine::GameObject* label = b.transform().Find("Label"))
        if (auto* text = label->GetComponent<engine::ui::Text>()) {
            text->font_size = size;
            text->color = s.label_color;
        }
}

}  // namespace

// NOLINTNEXTLINE(readability-function-size): orbit pad, thumbs, taps, rev dial, nitro bar
RidingControls BuildRidingControls(engine::GameObject& parent, BikeCamera& camera,
                                   const RidingControlsSetting& s) {
    RidingControls out;
    engine::GameObject& root =
        engine::ui::CreateUiObject(parent, "RidingControls", RectPlacement::Fill());
    out.root = &root;

    auto* input = camera.game_object().GetComponent<RidingInput>();
    if (!input)
        input = &camera.game_object().AddComponent<RidingInput>();
    input->camera = &camera;
    input->resetTarget = s.reset_target;
    input->resetOperation = s.reset_operation;
    out.input = input;

    // First child: beneath every control, so only drags that miss a button orbit the camera.
    engine::ui::DragSurface& surface = engine::ui::CreateDragSurface(root, "Pan");
    out.pan_surface = &surface;
    auto& pan = surface.game_object().AddComponent<Zelnor_Pan>();
    out.pan = &pan;
    camera.theMP = &pan;
    if (auto* rig = camera.game_object().GetComponent<Zelnor_Camera>())
        rig->theMP = &pan;
    // The orbit turns the camera's parent, which follows the bike; a camera standing on its own
    // would stay behind wherever the drag left it.
    engine::Transform& cam = camera.transform();
    if (!cam.parent()) {
        engine::GameObject& pivot = camera.world().CreateObject("Panner");
        pivot.transform().SetPosition(cam.position());
        cam.SetParent(&pivot, true);
    }

    const float b = s.button_size, m = s.margin;
    const Vec2 square{b, b};
    // Left thumb: steering, bottom-left.
    out.left = &HeldButton(root, "SteerLeft", RectPlacement::At({0, 1}, {m, -m}, square), "<", s,
                           input, RideControl::left);
    out.right = &HeldButton(root, "SteerRight", RectPlacement::At({0, 1}, {2 * m + b, -m}, square),
                            ">", s, input, RideControl::right);
    // Right thumb: throttle at the edge, brake inside it, nitro and hand brake above them.
    out.throttle =
        &HeldButton(root, "Throttle", RectPlacement::At({1, 1}, {-m, -m}, {b, b * 1.35f}), "GAS", s,
                    input, RideControl::throttle);
    out.brake = &HeldButton(root, "Brake", RectPlacement::At({1, 1}, {-2 * m - b, -m}, square),
                            "BRAKE", s, input, RideControl::brake);
    out.nitro = &HeldButton(root, "Nitro",
                            RectPlacement::At({1, 1}, {-m, -2 * m - b * 1.35f}, {b, b * 0.7f}),
                            "NITRO", s, input, RideControl::nitro);
    out.handbrake = &HeldButton(root, "HandBrake",
                                RectPlacement::At({1, 1}, {-2 * m - b, -2 * m - b}, {b, b * 0.7f}),
                                "H-BRAKE", s, input, RideControl::handbrake);
    for (engine::ui::Button* button : {out.left.get(), out.right.get(), out.throttle.get(),
                                       out.brake.get(), out.handbrake.get()})
        PressedLook(*button, s.button_color, s.held_color);
    PressedLook(*out.nitro, s.nitro_color, s.nitro_held_color);
    // Taps, top-right below the HUD's own corner.
    const Vec2 small{b * 0.7f, b * 0.5f};
    out.view = &TapButton(root, "View", RectPlacement::At({1, 0}, {-m, 170}, small), "VIEW", s,
                          input, RideControl::view);
    out.reset = &TapButton(root, "Reset", RectPlacement::At({1, 0}, {-2 * m - small.x, 170}, small),
                           "RESET", s, input, RideControl::reset);
    for (engine::ui::Button* button :
         {out.left.get(), out.right.get(), out.throttle.get(), out.brake.get(), out.handbrake.get(),
          out.nitro.get(), out.view.get(), out.reset.get()})
        AddBorder(*button, s);
    for (engine::ui::Button* button : {out.left.get(), out.right.get()}) StyleLabel(*button, s, 96);
    for (engine::ui::Button* button : {out.throttle.get(), out.brake.get()})
        StyleLabel(*button, s, 44);
    for (engine::ui::Button* button :
         {out.nitro.get(), out.handbrake.get(), out.view.get(), out.reset.get()})
        StyleLabel(*button, s, 34);

    // Rev dial, left above the steering: the bike rides in the bottom middle of every view.
    // Its needle turns about the face's centre from idle (down-left) over the top to the red
    // (right); speed and gear sit in the arc it never sweeps.
    const float face = s.dial_size, radius = face / 2;
    engine::ui::Image& dial = engine::ui::CreateImage(
        root, "Tachometer", RectPlacement::At({0, 1}, {m, -2 * m - b}, {face, face}), s.dial_color);
    dial.sprite = DiscTexture();
    dial.raycast_target = false;  // drags across the dial still orbit
    out.dial = &dial;
    engine::GameObject& centre = engine::ui::CreateUiObject(
        dial.game_object(), "Centre", RectPlacement::At({0.5f, 0.5f}, {0, 0}, {0, 0}));
    constexpr int kTicks = 11;
    for (int i = 0; i < kTicks; ++i) {
        // The needle's turn (degrees about Z) runs from 126 at idle to -60 at the limit.
        const float turn = 126 - 186.0f * i / (kTicks - 1);
        const bool major = i % 2 == 0, red = i >= kTicks - 2;
        engine::GameObject& holder = engine::ui::CreateUiObject(
            centre, "Tick", RectPlacement::At({0.5f, 0.5f}, {0, 0}, {0, 0}));
        holder.transform().SetLocalRotation(engine::Quat::Euler(0, 0, turn));
        const float length = major ? radius * 0.2f : radius * 0.12f;
        engine::ui::Image& tick = engine::ui::CreateImage(
            holder, "Mark",
            RectPlacement::At({0.5f, 0.5f}, {0, -(radius * 0.9f - length / 2)},
                              {major ? 6.0f : 4.0f, length}),
            red ? engine::Color{1, 0.25f, 0.15f, 1} : engine::Color{1, 1, 1, 0.85f});
        tick.raycast_target = false;
    }
    RectPlacement foot = RectPlacement::At({0.5f, 0.5f}, {0, 0}, {7, radius * 0.78f});
    foot.pivot = {0.5f, 1};
    engine::ui::Image& needle =
        engine::ui::CreateImage(dial.game_object(), "Needle", foot, {1, 0.25f, 0.15f, 1});
    needle.raycast_target = false;
    out.needle = &needle;
    engine::ui::Image& hub = engine::ui::CreateImage(
        dial.game_object(), "Hub", RectPlacement::At({0.5f, 0.5f}, {0, 0}, {24, 24}),
        {0.85f, 0.85f, 0.9f, 1});
    hub.sprite = dial.sprite;
    hub.raycast_target = false;
    out.speed = &engine::ui::CreateText(
        dial.game_object(), "Speed",
        RectPlacement::At({0.5f, 0.5f}, {0, radius * 0.52f}, {radius * 0.7f, radius * 0.38f}), "0",
        radius * 0.36f);
    out.unit = &engine::ui::CreateText(
        dial.game_object(), "Unit",
        RectPlacement::At({0.5f, 0.5f}, {0, radius * 0.78f}, {radius, radius * 0.2f}), "Km/h",
        radius * 0.17f);
    out.gear =
        &engine::ui::CreateText(dial.game_object(), "Gear",
                                RectPlacement::At({0.5f, 0.5f}, {radius * 0.6f, radius * 0.08f},
                                                  {radius * 0.36f, radius * 0.36f}),
                                "N", radius * 0.32f);

    camera.BikeUI.tachometerNeedle = &needle;
    camera.BikeUI.barShiftGUI = &dial;
    camera.BikeUI.speedText = out.speed;
    camera.BikeUI.Kmphtext = out.unit;
    camera.BikeUI.GearText = out.gear;

    // The nitro reserve: a bar in a dark track along the foot of the NITRO button, filled and
    // coloured by the camera from the bike's reserve; spent, only the track shows.
    engine::ui::Image& track = engine::ui::CreateImage(
        out.nitro->game_object(), "NitroTrack", RectPlacement::At({0.5f, 1}, {0, -8}, {b - 24, 14}),
        {0, 0, 0, 0.6f});
    track.raycast_target = false;
    engine::ui::Image& bar =
        engine::ui::CreateImage(track.game_object(), "NitroBar", RectPlacement::Fill());
    bar.type = engine::ui::ImageType::kFilled;
    bar.fill_method = engine::ui::FillMethod::kHorizontal;
    bar.raycast_target = false;
    out.nitro_bar = &bar;
    camera.BikeUI.nitroBar = &bar;
    return out;
}

}  // namespace content
