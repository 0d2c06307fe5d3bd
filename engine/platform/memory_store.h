#pragma once
// The key-value store kept in memory only: the headless twin for tests of game logic, and the
// read cache of the saving backends.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "engine/platform/key_value_store.h"

namespace engine {

class MemoryStore final : public KeyValueStore {
public:
    /// One stored value; the alternative is the type it was written as.
    using Value = std::variant<int32_t, float, std::string>;

    int32_t GetInt(std::string_view name) const override;
    float GetFloat(std::string_view name) const override;
    std::string GetString(std::string_view name) const override;
    void SetInt(std::string_view name, int32_t value) override;
    void SetFloat(std::string_view name, float value) override;
    void SetString(std::string_view name, std::string_view value) override;
    bool saving() const override { return false; }

    /// Sets an entry to any value type.
    void Set(std::string_view name, Value value);
    /// The entry under `name`, or null; valid until the next write of that name.
    const Value* Find(std::string_view name) const;
    size_t size() const { return entries_.size(); }
    /// Calls `visit` with every entry, in no particular order.
    void ForEach(const std::function<void(const std::string&, const Value&)>& visit) const {
        for (const auto& [name, value] : entries_) visit(name, value);
    }
    void Clear() { entries_.clear(); }

private:
    // Transparent hashing so string_view look-ups never build a std::string.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Value, Hash, std::equal_to<>> entries_;
};

}  // namespace engine
