#include "engine/openal/openal_library.h"

#include <dlfcn.h>

#include <string>

#include "engine/core/log.h"

namespace engine::al {
namespace {

OpenAlLibrary library;

bool Load() {
    void* handle = dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        Log::Error(std::string("OpenAL could not be loaded: ") + (why ? why : "unknown error"));
        return false;
    }
#define WHEELIE_AL_LOAD(name)                                                      \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name)); \
    if (!library.name) {                                                           \
        Log::Error("OpenAL lacks " #name);                                         \
        return false;                                                              \
    }
    WHEELIE_AL_CALLS(WHEELIE_AL_LOAD)
#undef WHEELIE_AL_LOAD
    // The handle stays open for the life of the process, as a linked library would.
    return true;
}

}  // namespace

bool OpenAl() {
    static const bool loaded = Load();
    return loaded;
}

const OpenAlLibrary& Al() {
    return library;
}

}  // namespace engine::al
