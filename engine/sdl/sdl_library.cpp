#include "engine/sdl/sdl_library.h"

#include <dlfcn.h>

#include <string>

#include "engine/core/log.h"

namespace engine::sdl {
namespace {

SdlLibrary library;

bool Load() {
    void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        Log::Error(std::string("SDL could not be loaded: ") + (why ? why : "unknown error"));
        return false;
    }
#define WHEELIE_SDL_LOAD(name)                                                            \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, "SDL_" #name)); \
    if (!library.name) {                                                                  \
        Log::Error("SDL lacks SDL_" #name);                                               \
        return false;                                                                     \
    }
    WHEELIE_SDL_CALLS(WHEELIE_SDL_LOAD)
#undef WHEELIE_SDL_LOAD
    // The handle stays open for the life of the process, as a linked library would.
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
