#pragma once
// OpenAL Soft, opened when a sound device is first asked for: a headless run, which plays
// through the silent twin, never loads it nor the sound libraries it brings.

#include <AL/al.h>
#include <AL/alc.h>

namespace engine::al {

#define WHEELIE_AL_CALLS(X)  \
    X(alBufferData)          \
    X(alDeleteBuffers)       \
    X(alDeleteSources)       \
    X(alDistanceModel)       \
    X(alGenBuffers)          \
    X(alGenSources)          \
    X(alGetError)            \
    X(alGetProcAddress)      \
    X(alGetSourcef)          \
    X(alGetSourcei)          \
    X(alIsExtensionPresent)  \
    X(alListenerf)           \
    X(alListenerfv)          \
    X(alSource3f)            \
    X(alSourcePause)         \
    X(alSourcePlay)          \
    X(alSourceStop)          \
    X(alSourcef)             \
    X(alSourcefv)            \
    X(alSourcei)             \
    X(alcCloseDevice)        \
    X(alcCreateContext)      \
    X(alcDestroyContext)     \
    X(alcGetIntegerv)        \
    X(alcGetString)          \
    X(alcIsExtensionPresent) \
    X(alcMakeContextCurrent) \
    X(alcOpenDevice)

/// The OpenAL functions the backend calls, by their own names.
struct OpenAlLibrary {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument names a member
#define WHEELIE_AL_FIELD(name) decltype(&::name) name = nullptr;
    WHEELIE_AL_CALLS(WHEELIE_AL_FIELD)
#undef WHEELIE_AL_FIELD
};

/// Opens the library on the first call (from any thread); false, logged once, when it or one of
/// its functions is missing.
bool OpenAl();
/// The functions; only after OpenAl() returned true.
const OpenAlLibrary& Al();

}  // namespace engine::al
