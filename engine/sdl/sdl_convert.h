/*
 * Stateless lookups that translate SDL's key, controller button and controller axis codes. An
 * unmapped key comes back as Key::kNone, while the button and axis lookups return false and leave
 * their out parameter untouched, so callers have to check the result before using it. Only codes
 * are translated here; scaling an axis value is left to the caller.
 */
#pragma once
// SDL codes to the engine's input enums: the only place that knows both.

#include <SDL2/SDL.h>

#include "engine/input/input.h"

namespace engine::sdl {

/// The engine key for a scancode; Key::kNone for keys the game does not read.
inline Key KeyFromScancode(SDL_Scancode s) {
    // SDL numbers the letters in one run, so an offset is enough as long as the engine's enum
    // keeps them in one run too: SDL_SCANCODE_D is 3 past A and gives kA + 3. Scancodes name a
    // place on the keyboard, not the printed letter: the key marked A on a French layout reports
    // SDL_SCANCODE_Q.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::kA) + (s - SDL_SCANCODE_A));
    // SDL puts 0 after 9, not before 1, so 0 is left out of this run and has its own case below.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::k1) + (s - SDL_SCANCODE_1));
    // F5 gives kF1 + 4. F13 and up lie outside this run and end as kNone.
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::kF1) + (s - SDL_SCANCODE_F1));
    switch (s) {
        case SDL_SCANCODE_0:
            return Key::k0;
        case SDL_SCANCODE_UP:
            return Key::kUp;
        case SDL_SCANCODE_DOWN:
            return Key::kDown;
        case SDL_SCANCODE_LEFT:
            return Key::kLeft;
        case SDL_SCANCODE_RIGHT:
            return Key::kRight;
        case SDL_SCANCODE_SPACE:
            return Key::kSpace;
        case SDL_SCANCODE_RETURN:
        // Both Enter keys give the same engine key, so the game cannot tell them apart.
        case SDL_SCANCODE_KP_ENTER:
            return Key::kReturn;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            return Key::kEscape;  // the phone's back button
        case SDL_SCANCODE_TAB:
            return Key::kTab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::kBackspace;
        case SDL_SCANCODE_LSHIFT:
            return Key::kLeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::kRightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::kLeftControl;
        case SDL_SCANCODE_RCTRL:
            return Key::kRightControl;
        case SDL_SCANCODE_LALT:
            return Key::kLeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::kRightAlt;
        default:
            return Key::kNone;
    }
}

/// The engine button for a controller button, or false when the game has none for it.
inline bool ButtonFromController(Uint8 b, GamepadButton& out) {
    // The codes are matched by name rather than cast, so the engine's enum is free to use another
    // order than SDL's.
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            out = GamepadButton::kA;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            out = GamepadButton::kB;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            out = GamepadButton::kX;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            out = GamepadButton::kY;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            out = GamepadButton::kBack;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            out = GamepadButton::kStart;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            out = GamepadButton::kLeftShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            out = GamepadButton::kRightShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            out = GamepadButton::kDpadUp;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            out = GamepadButton::kDpadDown;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            out = GamepadButton::kDpadLeft;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            out = GamepadButton::kDpadRight;
            return true;
        // The guide button and the stick clicks, among others, end here with out not written.
        default:
            return false;
    }
}

/// The engine axis for a controller axis, or false.
inline bool AxisFromController(Uint8 a, GamepadAxis& out) {
    // Sticks and triggers share this lookup although their ranges differ: SDL reports sticks from
    // -32768 to 32767 and triggers from 0 to 32767.
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            out = GamepadAxis::kLeftX;
            return true;
        case SDL_CONTROLLER_AXIS_LEFTY:
            out = GamepadAxis::kLeftY;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            out = GamepadAxis::kRightX;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            out = GamepadAxis::kRightY;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            out = GamepadAxis::kLeftTrigger;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            out = GamepadAxis::kRightTrigger;
            return true;
        default:
            return false;
    }
}

}  // namespace engine::sdl
