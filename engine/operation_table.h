#pragma once
// The operations a component lets buttons and messages call by name, as a table of its member
// functions: CallOperation looks the name up here instead of in a chain of comparisons.

#include <cstddef>
#include <string_view>

namespace engine {

template <class T>
struct Operation {
    std::string_view name;
    void (T::*run)();
};

/// Runs the operation of `table` named `name` on `self`; false when there is none of that name.
template <class T, std::size_t N>
bool CallFromTable(T& self, const Operation<T> (&table)[N], std::string_view name) {
    for (const Operation<T>& operation : table)
        if (operation.name == name) {
            (self.*operation.run)();
            return true;
        }
    return false;
}

}  // namespace engine
