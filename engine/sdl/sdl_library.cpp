#include "engine/sdl/sdl_library.h"

#include "engine/core/shared_library.h"

namespace engine::sdl {
namespace {

SdlLibrary library;

bool Load() {
    // Kept open for the life of the process, as a linked library would be.
    void* handle = OpenSharedLibrary("libSDL2-2.0.so.0", "SDL");
    if (!handle)
        return false;
#define WHEELIE_SDL_LOAD(name)                                  \
    if (!FindSymbol(handle, "SDL_" #name, "SDL", library.name)) \
        return false;
    WHEELIE_SDL_CALLS(WHEELIE_SDL_LOAD)
#undef WHEELIE_SDL_LOAD
    return true;
}

}  // namespace

bool OpenSdl() {
    static const bool loaded = Load();
    return loaded;
}

const SdlLibrary& Sdl() {
    return library;
}

}  // namespace engine::sdl
