/*
 * Wraps dlopen and dlsym so that a failure is logged under the caller's label and comes back as
 * null.
 */
#include "engine/core/shared_library.h"

#include <dlfcn.h>

#include <string>

#include "engine/core/log.h"

namespace engine {

void* OpenSharedLibrary(const char* file, std::string_view what) {
    // RTLD_NOW resolves undefined functions here, so a missing one fails the load instead of a
    // later call.
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        Log::Error(std::string(what) + " could not be loaded: " + (why ? why : "unknown error"));
    }
    return library;
}

void* FindSymbolAddress(void* library, const char* symbol, std::string_view what) {
    void* address = dlsym(library, symbol);
    if (!address)
        Log::Error(std::string(what) + " lacks " + symbol);
    return address;
}

}  // namespace engine
