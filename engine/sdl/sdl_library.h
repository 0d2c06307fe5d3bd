#pragma once
// SDL, opened when the first window is made. Linked at start-up it brought some sixty libraries
// with it (sound servers, X11 and Wayland, audio codecs) whose loading took longer than a whole
// headless ride; a run that never opens a window now never loads them.

#include <SDL2/SDL.h>

namespace engine::sdl {

#define WHEELIE_SDL_CALLS(X)     \
    X(CreateWindow)              \
    X(DestroyWindow)             \
    X(GL_CreateContext)          \
    X(GL_DeleteContext)          \
    X(GL_GetCurrentContext)      \
    X(GL_GetDrawableSize)        \
    X(GL_GetProcAddress)         \
    X(GL_MakeCurrent)            \
    X(GL_SetAttribute)           \
    X(GL_SetSwapInterval)        \
    X(GL_SwapWindow)             \
    X(GameControllerClose)       \
    X(GameControllerGetJoystick) \
    X(GameControllerOpen)        \
    X(GameControllerRumble)      \
    X(GetError)                  \
    X(GetWindowFlags)            \
    X(GetWindowPosition)         \
    X(GetWindowSize)             \
    X(InitSubSystem)             \
    X(IsGameController)          \
    X(JoystickInstanceID)        \
    X(NumJoysticks)              \
    X(PollEvent)                 \
    X(QuitSubSystem)             \
    X(SetHint)                   \
    X(SetWindowFullscreen)       \
    X(SetWindowPosition)         \
    X(SetWindowSize)

/// The SDL functions the backend calls, by their names without the "SDL_" prefix.
struct SdlLibrary {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument names a member
#define WHEELIE_SDL_FIELD(name) decltype(&::SDL_##name) name = nullptr;
    WHEELIE_SDL_CALLS(WHEELIE_SDL_FIELD)
#undef WHEELIE_SDL_FIELD
};

/// Opens the library on the first call (from any thread); false, logged once, when it or one of
/// its functions is missing.
bool OpenSdl();
/// The functions; only after OpenSdl() returned true.
const SdlLibrary& Sdl();

}  // namespace engine::sdl
