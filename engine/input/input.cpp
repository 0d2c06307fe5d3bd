/*
 * Keeps the input state of the current frame: sources write keys, pad values, controls and
 * pointers, and components read them back as levels, edges or axes. Levels last until a source
 * changes them, while edges and pointer events last until the next BeginFrame. A frame runs
 * BeginFrame, the source writes, Settle, then the readers: BeginFrame wipes edges written before
 * it, and GetAxis sees key values only as Settle left them. A key tapped within one frame still
 * shows as pressed, since edges are stored apart from levels.
 */
#include "engine/input/input.h"

#include <cmath>

namespace engine {
namespace {

constexpr std::string_view kKeyNames[] = {"None",        "A",
                                          "B",           "C",
                                          "D",           "E",
                                          "F",           "G",
                                          "H",           "I",
                                          "J",           "K",
                                          "L",           "M",
                                          "N",           "O",
                                          "P",           "Q",
                                          "R",           "S",
                                          "T",           "U",
                                          "V",           "W",
                                          "X",           "Y",
                                          "Z",           "0",
                                          "1",           "2",
                                          "3",           "4",
                                          "5",           "6",
                                          "7",           "8",
                                          "9",           "F1",
                                          "F2",          "F3",
                                          "F4",          "F5",
                                          "F6",          "F7",
                                          "F8",          "F9",
                                          "F10",         "F11",
                                          "F12",         "Up",
                                          "Down",        "Left",
                                          "Right",       "Space",
                                          "Return",      "Escape",
                                          "Tab",         "Backspace",
                                          "LeftShift",   "RightShift",
                                          "LeftControl", "RightControl",
                                          "LeftAlt",     "RightAlt",
                                          "PageUp",      "PageDown"};
// Checks the count only. The order must follow Key by hand, because a key's value is its index
// here: Key::kA is 1 and finds "A".
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::kCount));

// Keyboard axes ease like a stick: this many units per second towards the keys' value.
constexpr float kAxisSensitivity = 3.0f;
constexpr float kAxisGravity = 3.0f;

// The zero tests keep a start from rest or a release from counting as a reversal. With current
// 0.6, target -1 and dt 0.1, the value drops to 0 first and then moves by 3 * 0.1 to -0.3.
float Ease(float current, float target, float dt) {
    if (target != 0 && current != 0 && Sign(target) != Sign(current))
        current = 0;  // snap on reversal
    float rate = target == 0 ? kAxisGravity : kAxisSensitivity;
    return MoveTowards(current, target, rate * dt);
}

// Compares size but returns the signed value: -0.8 beats 0.5. On a tie `a` wins, which is the
// keys' value in GetAxis.
float Larger(float a, float b) {
    return std::fabs(a) >= std::fabs(b) ? a : b;
}

}  // namespace

Key KeyFromName(std::string_view name) {
    for (size_t i = 1; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] == name)
            return static_cast<Key>(i);
    return Key::kNone;
}

std::string_view KeyName(Key key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < static_cast<int>(Key::kCount) ? kKeyNames[i] : kKeyNames[0];
}

// The mouse is listed from the start, before any event arrives, and BeginFrame spares id 0.
Input::Input() {
    pointers_[0] = Pointer{};
}

// Opposite keys cancel and two keys for one side count once: Left, A and D together give 0.
float Input::KeyAxis(Key neg1, Key neg2, Key pos1, Key pos2) const {
    float v = 0;
    if (GetKey(neg1) || GetKey(neg2))
        v -= 1;
    if (GetKey(pos1) || GetKey(pos2))
        v += 1;
    return v;
}

float Input::GetAxis(std::string_view name) const {
    if (auto it = axis_overrides_.find(name); it != axis_overrides_.end())
        return it->second;
    if (name == "Horizontal")
        return Clamp(Larger(eased_horizontal_, GetGamepadAxis(GamepadAxis::kLeftX)), -1.0f, 1.0f);
    // Stick up is negative on gamepads; "Vertical" is positive forward.
    if (name == "Vertical")
        return Clamp(Larger(eased_vertical_, -GetGamepadAxis(GamepadAxis::kLeftY)), -1.0f, 1.0f);
    return 0;
}

bool Input::GetButton(std::string_view name) const {
    if (name == "Jump")
        return GetKey(Key::kSpace) || GetGamepadButton(GamepadButton::kA);
    if (name == "Submit")
        return GetKey(Key::kReturn) || GetGamepadButton(GamepadButton::kA);
    if (name == "Cancel")
        return GetKey(Key::kEscape) || GetGamepadButton(GamepadButton::kB);
    return false;
}

// Key and pad edges are separate, so pressing pad A while Space is held reports "Jump" down again.
bool Input::GetButtonDown(std::string_view name) const {
    if (name == "Jump")
        return GetKeyDown(Key::kSpace) || GetGamepadButtonDown(GamepadButton::kA);
    if (name == "Submit")
        return GetKeyDown(Key::kReturn) || GetGamepadButtonDown(GamepadButton::kA);
    if (name == "Cancel")
        return GetKeyDown(Key::kEscape) || GetGamepadButtonDown(GamepadButton::kB);
    return false;
}

bool Input::GetControl(std::string_view name) const {
    auto it = controls_.find(name);
    return it != controls_.end() && it->second;
}

bool Input::GetControlDown(std::string_view name) const {
    auto it = controls_pressed_.find(name);
    return it != controls_pressed_.end() && it->second;
}

void Input::Vibrate(float seconds, float strength) {
    if (vibrate_)
        vibrate_(vibrate_user_, seconds, strength);
}

void Input::BeginFrame() {
    pressed_.fill(false);
    released_.fill(false);
    pad_pressed_.fill(false);
    controls_pressed_.clear();
    pointer_events_.clear();
    // Pointers that went up last frame are forgotten, but the mouse stays known.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        // A finger lifted in one frame stays listed with down == false until the next. An id that
        // only ever sent moves is dropped here too.
        if (!it->second.down && it->first != 0)
            it = pointers_.erase(it);
        else
            ++it;
    }
}

// Run once a frame, after the writes, as each call moves the axes on by its dt. Holding Right from
// rest with dt 0.1 gives 0.3, 0.6, 0.9, then 1.
void Input::Settle(float unscaled_dt) {
    eased_horizontal_ =
        Ease(eased_horizontal_, KeyAxis(Key::kLeft, Key::kA, Key::kRight, Key::kD), unscaled_dt);
    eased_vertical_ =
        Ease(eased_vertical_, KeyAxis(Key::kDown, Key::kS, Key::kUp, Key::kW), unscaled_dt);
}

void Input::SetKey(Key key, bool down) {
    int i = Index(key);
    // A repeated level is no edge, so key repeat does not look like new presses. Slot 0 must stay
    // false, because the getters map kNone and out-of-range keys to it.
    if (i == 0 || held_[i] == down)
        return;
    held_[i] = down;
    (down ? pressed_ : released_)[i] = true;
}

void Input::SetGamepadButton(GamepadButton b, bool down) {
    int i = static_cast<int>(b);
    if (i < 0 || i >= static_cast<int>(GamepadButton::kCount))
        return;
    if (down && !pad_held_[i])
        pad_pressed_[i] = true;
    pad_held_[i] = down;
}

void Input::SetGamepadAxis(GamepadAxis a, float value) {
    int i = static_cast<int>(a);
    if (i < 0 || i >= static_cast<int>(GamepadAxis::kCount) || !std::isfinite(value))
        return;
    pad_axes_[i] = Clamp(value, -1.0f, 1.0f);
}

void Input::SetAxisOverride(std::string_view name, float value) {
    // NaN is never stored; it asks to hand the axis back to keys and stick.
    if (std::isnan(value)) {
        if (auto it = axis_overrides_.find(name); it != axis_overrides_.end())
            axis_overrides_.erase(it);
        return;
    }
    axis_overrides_[std::string(name)] = Clamp(value, -1.0f, 1.0f);
}

void Input::SetControl(std::string_view name, bool held) {
    // operator[] creates an unseen control as false, so its first hold counts as a press.
    auto& state = controls_[std::string(name)];
    if (held && !state)
        controls_pressed_[std::string(name)] = true;
    state = held;
}

void Input::PushPointer(const PointerEvent& e) {
    // A new id gets its entry here. Moves leave down_position alone, so a drag can be measured
    // from its start.
    Pointer& p = pointers_[e.id];
    p.id = e.id;
    p.position = e.position;
    if (e.phase == PointerPhase::kDown) {
        p.down = true;
        p.down_position = e.position;
    } else if (e.phase == PointerPhase::kUp) {
        p.down = false;
    }
    pointer_events_.push_back(e);
}

// Goes through the setters so that keys report GetKeyUp and pointers send kUp at their last
// position. Axis overrides stay, and the eased axes run down over the next Settle calls.
void Input::ReleaseAll() {
    for (int i = 1; i < kKeys; ++i) SetKey(static_cast<Key>(i), false);
    for (int i = 0; i < static_cast<int>(GamepadButton::kCount); ++i)
        SetGamepadButton(static_cast<GamepadButton>(i), false);
    pad_axes_.fill(0);
    for (auto& [id, p] : pointers_)
        if (p.down)
            PushPointer({id, PointerPhase::kUp, p.position});
    for (auto& [name, held] : controls_) held = false;
}

}  // namespace engine
