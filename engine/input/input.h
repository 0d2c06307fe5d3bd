#pragma once
// The input state components read each frame. Sources (SDL, a scripted timeline, tests) feed it
// events between frames; nothing else drives the game.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class Key : int {
    kNone = 0,
    kA,
    kB,
    kC,
    kD,
    kE,
    kF,
    kG,
    kH,
    kI,
    kJ,
    kK,
    kL,
    kM,
    kN,
    kO,
    kP,
    kQ,
    kR,
    kS,
    kT,
    kU,
    kV,
    kW,
    kX,
    kY,
    kZ,
    k0,
    k1,
    k2,
    k3,
    k4,
    k5,
    k6,
    k7,
    k8,
    k9,
    kF1,
    kF2,
    kF3,
    kF4,
    kF5,
    kF6,
    kF7,
    kF8,
    kF9,
    kF10,
    kF11,
    kF12,
    kUp,
    kDown,
    kLeft,
    kRight,
    kSpace,
    kReturn,
    kEscape,
    kTab,
    kBackspace,
    kLeftShift,
    kRightShift,
    kLeftControl,
    kRightControl,
    kLeftAlt,
    kRightAlt,
    kPageUp,
    kPageDown,
    kCount
};

/// Key by name ("A", "Space", "LeftShift", "F11", "Up" …); kNone when unknown.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

enum class GamepadButton : int {
    kA,
    kB,
    kX,
    kY,
    kBack,
    kStart,
    kLeftShoulder,
    kRightShoulder,
    kDpadUp,
    kDpadDown,
    kDpadLeft,
    kDpadRight,
    kCount
};
enum class GamepadAxis : int {
    kLeftX,
    kLeftY,
    kRightX,
    kRightY,
    kLeftTrigger,
    kRightTrigger,
    kCount
};

enum class PointerPhase { kDown, kMove, kUp };

/// Axes GetAxis knows; any other name reads 0.
inline constexpr std::string_view kAxisNames[] = {"Horizontal", "Vertical"};
/// On-screen controls the riding input reads (see SetControl); view and reset are taps.
inline constexpr std::string_view kControlNames[] = {"throttle",  "brake", "left", "right",
                                                     "handbrake", "nitro", "view", "reset"};

/// One pointer change: id 0 is the mouse, each touch finger has its own id.
struct PointerEvent {
    int id = 0;
    PointerPhase phase = PointerPhase::kDown;
    Vec2 position;  // screen pixels, origin top-left
};

struct Pointer {
    int id = 0;
    Vec2 position;
    Vec2 down_position;
    bool down = false;
};

class Input {
public:
    Input();

    // --- What components read ---
    bool GetKey(Key key) const { return held_[Index(key)]; }
    bool GetKeyDown(Key key) const { return pressed_[Index(key)]; }
    bool GetKeyUp(Key key) const { return released_[Index(key)]; }
    /// "Horizontal" or "Vertical" in −1 … 1: keys eased like a thumb stick, the gamepad stick raw,
    /// whichever is larger; scripted axis values override both. Unknown names read 0.
    float GetAxis(std::string_view name) const;
    /// "Jump" (Space or gamepad A) and "Submit"/"Cancel"; unknown names read false.
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    /// Named on-screen control held by a script ("throttle", "brake" …); see SetControl.
    bool GetControl(std::string_view name) const;
    bool GetControlDown(std::string_view name) const;
    bool GetGamepadButton(GamepadButton b) const { return pad_held_[static_cast<int>(b)]; }
    bool GetGamepadButtonDown(GamepadButton b) const { return pad_pressed_[static_cast<int>(b)]; }
    float GetGamepadAxis(GamepadAxis a) const { return pad_axes_[static_cast<int>(a)]; }
    /// Pointer changes of this frame, in arrival order.
    const std::vector<PointerEvent>& pointer_events() const { return pointer_events_; }
    /// Pointers currently known (down, or the mouse hovering).
    const std::map<int, Pointer>& pointers() const { return pointers_; }
    /// Screen size in pixels the pointer positions refer to.
    Vec2 screen_size() const { return screen_size_; }

    /// Ask the device to vibrate (a gamepad rumbles; nothing happens without a device).
    void Vibrate(float seconds = 0.2f, float strength = 1.0f);

    // --- What sources write ---
    /// Starts a frame: clears pressed/released flags and the pointer events.
    void BeginFrame();
    /// Ends the sources' writes for this frame: eases the key axes over `unscaled_dt`.
    void Settle(float unscaled_dt);
    void SetKey(Key key, bool down);
    void SetGamepadButton(GamepadButton b, bool down);
    void SetGamepadAxis(GamepadAxis a, float value);
    /// Scripted axis value; NaN removes the override.
    void SetAxisOverride(std::string_view name, float value);
    void SetControl(std::string_view name, bool held);
    void PushPointer(const PointerEvent& e);
    void SetScreenSize(Vec2 size) { screen_size_ = size; }
    /// Drops every held key, button and pointer (focus lost).
    void ReleaseAll();

    using VibrateFn = void (*)(void* user, float seconds, float strength);
    void SetVibrator(VibrateFn fn, void* user) {
        vibrate_ = fn;
        vibrate_user_ = user;
    }

private:
    static int Index(Key k) {
        int i = static_cast<int>(k);
        return i > 0 && i < static_cast<int>(Key::kCount) ? i : 0;
    }
    float KeyAxis(Key neg1, Key neg2, Key pos1, Key pos2) const;

    static constexpr int kKeys = static_cast<int>(Key::kCount);
    std::array<bool, kKeys> held_{}, pressed_{}, released_{};
    std::array<bool, static_cast<int>(GamepadButton::kCount)> pad_held_{}, pad_pressed_{};
    std::array<float, static_cast<int>(GamepadAxis::kCount)> pad_axes_{};
    float eased_horizontal_ = 0, eased_vertical_ = 0;
    std::map<std::string, float, std::less<>> axis_overrides_;
    std::map<std::string, bool, std::less<>> controls_;
    std::map<std::string, bool, std::less<>> controls_pressed_;
    std::vector<PointerEvent> pointer_events_;
    std::map<int, Pointer> pointers_;
    Vec2 screen_size_{1920, 1080};
    VibrateFn vibrate_ = nullptr;
    void* vibrate_user_ = nullptr;
};

}  // namespace engine
