#include "engine/openal/openal_library.h"

#include "engine/core/shared_library.h"

namespace engine::al {
namespace {

OpenAlLibrary library;

bool Load() {
    // Kept open for the life of the process, as a linked library would be.
    void* handle = OpenSharedLibrary("libopenal.so.1", "OpenAL");
    if (!handle)
        return false;
#define WHEELIE_AL_LOAD(name)                               \
    if (!FindSymbol(handle, #name, "OpenAL", library.name)) \
        return false;
    WHEELIE_AL_CALLS(WHEELIE_AL_LOAD)
#undef WHEELIE_AL_LOAD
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
