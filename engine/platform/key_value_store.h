#pragma once
// The persistent key-value store the game keeps its progress and settings in.
// Names are exact and case-sensitive; an absent entry, or one read as another type than it was
// written, reads as 0, 0.0f or "". The store never reports failures to the game.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    /// The integer under `name`; 0 when absent or not an integer.
    virtual int32_t GetInt(std::string_view name) const = 0;
    /// The float under `name`; 0.0f when absent or not a float.
    virtual float GetFloat(std::string_view name) const = 0;
    /// The UTF-8 string under `name`; empty when absent or not a string.
    virtual std::string GetString(std::string_view name) const = 0;

    /// Replaces the entry (whatever its type was); saved before the call returns when the
    /// store saves at all, or, while another program holds the file, soon after and at the
    /// latest when the store closes.
    virtual void SetInt(std::string_view name, int32_t value) = 0;
    virtual void SetFloat(std::string_view name, float value) = 0;
    virtual void SetString(std::string_view name, std::string_view value) = 0;

    /// Whether writes reach lasting storage; false for an in-memory store, a store from a newer
    /// game version or an unwritable folder. For start-up messages, not for game logic.
    virtual bool saving() const = 0;
};

}  // namespace engine
