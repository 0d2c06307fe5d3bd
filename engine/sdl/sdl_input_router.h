#pragma once
// Turns SDL events into the engine's input state: keys, the mouse as pointer 0, each touch
// finger as its own pointer (ids 1, 2 … reused once a finger lifts), and game controllers.

#include <SDL2/SDL.h>

#include <map>
#include <vector>

#include "engine/input/input.h"

namespace engine::sdl {

class SdlInputRouter {
public:
    SdlInputRouter() = default;
    SdlInputRouter(const SdlInputRouter&) = delete;
    SdlInputRouter& operator=(const SdlInputRouter&) = delete;
    ~SdlInputRouter();

    /// Applies one event. `drawable` is the drawable size in pixels, `window` the window size in
    /// screen units (mouse coordinates), so pointers land in drawable pixels. True when the event
    /// was an input event.
    bool Handle(const SDL_Event& e, Input& input, int drawable_w, int drawable_h, int window_w,
                int window_h);
    /// Lifts every finger (focus lost); the input's own ReleaseAll drops the rest.
    void ForgetFingers() { fingers_.clear(); }
    /// Opens every controller already plugged in.
    void OpenControllers();
    /// Rumbles every open controller; nothing when there is none.
    void Rumble(float seconds, float strength);
    int controller_count() const { return static_cast<int>(controllers_.size()); }

private:
    int PointerFor(SDL_FingerID finger, bool create);
    void Open(int device_index);
    void Close(SDL_JoystickID id, Input& input);
    std::map<SDL_FingerID, int> fingers_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
};

}  // namespace engine::sdl
