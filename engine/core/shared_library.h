#pragma once
// Libraries opened at run time, for backends that only some runs need.

#include <string_view>

namespace engine {

/// Opens `file` for the life of the process; null, logged as `what`'s, when it cannot be.
void* OpenSharedLibrary(const char* file, std::string_view what);

/// The address of `symbol` in `library`; null, logged as missing from `what`, when it lacks it.
void* FindSymbolAddress(void* library, const char* symbol, std::string_view what);

/// `symbol` of `library` into the function pointer `fn`; false, logged, when it lacks it.
template <class Fn>
bool FindSymbol(void* library, const char* symbol, std::string_view what, Fn& fn) {
    fn = reinterpret_cast<Fn>(FindSymbolAddress(library, symbol, what));
    return fn != nullptr;
}

}  // namespace engine
