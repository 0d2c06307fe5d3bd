#pragma once
// 32 named layers, layer masks and the layer collision matrix.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr LayerMask MaskOf(int layer) {
    return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
}

class Layers {
public:
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;
    static constexpr int kUI = 5;

    Layers();
    /// Layer index by name, or −1 when no layer has that name.
    int NameToLayer(std::string_view name) const;
    /// Name of a layer, empty when unnamed or out of range.
    const std::string& LayerToName(int layer) const;
    void SetName(int layer, std::string name);
    /// Mask of the named layers; unknown names add nothing.
    LayerMask GetMask(std::initializer_list<std::string_view> names) const;

    /// Whether colliders on layers a and b may touch (contacts, triggers).
    bool Collides(int a, int b) const;
    void SetCollides(int a, int b, bool collide);
    /// Mask of layers that collide with `layer`.
    LayerMask CollisionMask(int layer) const;

private:
    std::array<std::string, kCount> names_;
    std::array<LayerMask, kCount> matrix_;
};

}  // namespace engine
