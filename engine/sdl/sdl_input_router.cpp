/*
 * Handle takes SDL events one at a time, translates their codes and positions, and writes the
 * result to Input. Two maps carry state between events: finger to pointer id, and joystick
 * instance id to open controller. The router owns the controller handles and closes them on
 * removal or in its destructor. All controllers feed one shared gamepad state, which is reset only
 * when the last of them goes.
 */
#include "engine/sdl/sdl_input_router.h"

#include <algorithm>
#include <cmath>

#include "engine/sdl/sdl_convert.h"
#include "engine/sdl/sdl_library.h"

namespace engine::sdl {
namespace {

// Sticks rest a little off centre; below this they read 0, above it the range is stretched.
constexpr float kStickDeadZone = 0.15f;

// Stretching makes the value start from 0 at the edge of the dead zone instead of jumping to 0.15:
// raw 16384 is about 0.5, which gives (0.5 - 0.15) / 0.85, about 0.41. The clamp is for raw
// -32768, which would land just below -1.
float StickValue(Sint16 raw) {
    float v = std::max(-1.0f, raw / 32767.0f);
    float a = std::fabs(v);
    if (a < kStickDeadZone)
        return 0;
    return Sign(v) * (a - kStickDeadZone) / (1 - kStickDeadZone);
}

}  // namespace

// Closing needs SDL still running, so the router has to be destroyed before SDL shuts down.
SdlInputRouter::~SdlInputRouter() {
    for (auto& [id, c] : controllers_) Sdl().GameControllerClose(c);
}

int SdlInputRouter::PointerFor(SDL_FingerID finger, bool create) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end())
        return it->second;
    // Only a finger going down may take an id; a move or lift after ForgetFingers gets -1 and
    // Handle drops it.
    if (!create)
        return -1;
    // The lowest free id from 1 up; 0 is the mouse.
    int id = 1;
    // With ids 1, 2 and 3 down and 2 lifted, the next finger gets 2.
    auto taken = [&](int candidate) {
        for (auto& [f, p] : fingers_)
            if (p == candidate)
                return true;
        return false;
    };
    while (taken(id)) ++id;
    fingers_[finger] = id;
    return id;
}

void SdlInputRouter::OpenControllers() {
    for (int i = 0; i < Sdl().NumJoysticks(); ++i) Open(i);
}

// Takes a device index, a place in SDL's current device list, whereas Close takes the instance id
// that stays with a controller while it is connected.
void SdlInputRouter::Open(int device_index) {
    if (!Sdl().IsGameController(device_index))
        return;
    SDL_GameController* c = Sdl().GameControllerOpen(device_index);
    if (!c)
        return;
    SDL_JoystickID id = Sdl().JoystickInstanceID(Sdl().GameControllerGetJoystick(c));
    // A controller opened by OpenControllers can be announced again by an added event. SDL counts
    // opens, so this close undoes only the second one and the stored handle stays valid.
    if (controllers_.count(id)) {
        Sdl().GameControllerClose(c);
        return;
    }
    controllers_[id] = c;
}

void SdlInputRouter::Close(SDL_JoystickID id, Input& input) {
    auto it = controllers_.find(id);
    if (it == controllers_.end())
        return;
    Sdl().GameControllerClose(it->second);
    controllers_.erase(it);
    // Clears the shared state so that nothing stays held from a controller that is gone. While
    // another is still open, its input is left alone.
    if (controllers_.empty()) {
        for (int a = 0; a < static_cast<int>(GamepadAxis::kCount); ++a)
            input.SetGamepadAxis(static_cast<GamepadAxis>(a), 0);
        for (int b = 0; b < static_cast<int>(GamepadButton::kCount); ++b)
            input.SetGamepadButton(static_cast<GamepadButton>(b), false);
    }
}

void SdlInputRouter::Rumble(float seconds, float strength) {
    // Both motors get the same strength, cut down to a whole number: 0.5 gives 32767. Negative
    // seconds count as 0.
    Uint16 s = static_cast<Uint16>(Clamp01(strength) * 0xFFFF);
    Uint32 ms = static_cast<Uint32>(std::max(0.0f, seconds) * 1000);
    for (auto& [id, c] : controllers_) Sdl().GameControllerRumble(c, s, s, ms);
}

bool SdlInputRouter::Handle(const SDL_Event& e, Input& input, int dw, int dh, int ww, int wh) {
    // Mouse positions are in window units: with a drawable 1600 wide and a window 800 wide, x =
    // 100 lands on pixel 200. A window size of 0 falls back to a scale of 1 rather than dividing
    // by zero.
    float sx = ww > 0 ? static_cast<float>(dw) / ww : 1,
          sy = wh > 0 ? static_cast<float>(dh) / wh : 1;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Key k = KeyFromScancode(e.key.keysym.scancode);
            // Unmapped keys change nothing but still count as input events. SDL's key repeats come
            // in as further key-downs and set the key held again.
            if (k != Key::kNone)
                input.SetKey(k, e.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_MOUSEMOTION:
            // Touches arrive as finger events; SDL's mouse copies of them would double them.
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                return true;
            input.PushPointer({0, PointerPhase::kMove, {e.motion.x * sx, e.motion.y * sy}});
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Only the left button drives pointer 0; the others are used up without effect.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return true;
            input.PushPointer(
                {0,
                 e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::kDown : PointerPhase::kUp,
                 {e.button.x * sx, e.button.y * sy}});
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are 0 … 1 of the window.
            Vec2 p{e.tfinger.x * dw, e.tfinger.y * dh};
            int id = PointerFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0)
                return true;  // a finger we never saw go down
            PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::kDown
                                 : e.type == SDL_FINGERUP ? PointerPhase::kUp
                                                          : PointerPhase::kMove;
            input.PushPointer({id, phase, p});
            // The id is freed only after the up event has gone out with it; the next finger down
            // may then reuse it.
            if (phase == PointerPhase::kUp)
                fingers_.erase(e.tfinger.fingerId);
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // In an added event SDL's which is a device index; in a removed event it is the
            // instance id, as Open and Close expect.
            Open(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            Close(e.cdevice.which, input);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            GamepadButton b;
            if (ButtonFromController(e.cbutton.button, b))
                input.SetGamepadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            GamepadAxis a;
            if (!AxisFromController(e.caxis.axis, a))
                return true;
            // Triggers rest at 0 and run one way, so they are only scaled and clamped; sticks go
            // through the dead zone.
            bool trigger = a == GamepadAxis::kLeftTrigger || a == GamepadAxis::kRightTrigger;
            input.SetGamepadAxis(
                a, trigger ? Clamp01(e.caxis.value / 32767.0f) : StickValue(e.caxis.value));
            return true;
        }
        default:
            // Tells the caller that the event, such as a window or quit event, was not used here.
            return false;
    }
}

}  // namespace engine::sdl
