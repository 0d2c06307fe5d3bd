#include <SDL2/SDL.h>

#include "tests/engine/gles/gl_fixture.h"

void wheelie_test::KeepGraphicsLoaded() {
    static bool held = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    (void)held;
}

// The GL driver, X and SDL keep allocations for the life of the process; they are not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX_mesa\nleak:libGL\nleak:libEGL\nleak:swrast_dri\nleak:libgallium\nleak:"
           "libLLVM\n"
           "leak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libdbus\nleak:libglapi\nleak:"
           "libGLdispatch\n";
}
