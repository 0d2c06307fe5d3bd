/*
 * Maps layer names to indices and keeps one collision mask per layer. Out-of-range layers collide
 * with nothing and are ignored by the setters.
 */
#include "engine/scene/layers.h"

namespace engine {

Layers::Layers() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
    matrix_.fill(kAllLayers);
}

int Layers::NameToLayer(std::string_view name) const {
    // Unnamed layers hold empty strings, so without this test an empty name would match the first
    // of them.
    if (name.empty())
        return -1;
    for (int i = 0; i < kCount; ++i)
        if (names_[i] == name)
            return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) const {
    static const std::string empty;
    return layer >= 0 && layer < kCount ? names_[layer] : empty;
}

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < kCount)
        names_[layer] = std::move(name);
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) const {
    LayerMask mask = 0;
    // An unknown name gives -1, which MaskOf turns into 0. "Water" and "UI" give 0x10 | 0x20 =
    // 0x30.
    for (auto n : names) mask |= MaskOf(NameToLayer(n));
    return mask;
}

bool Layers::Collides(int a, int b) const {
    if (a < 0 || a >= kCount || b < 0 || b >= kCount)
        return false;
    return (matrix_[a] & MaskOf(b)) != 0;
}

void Layers::SetCollides(int a, int b, bool collide) {
    if (a < 0 || a >= kCount || b < 0 || b >= kCount)
        return;
    // Both rows change together, so the matrix stays symmetric and Collides gives the same answer
    // for either argument order.
    if (collide) {
        matrix_[a] |= MaskOf(b);
        matrix_[b] |= MaskOf(a);
    } else {
        matrix_[a] &= ~MaskOf(b);
        matrix_[b] &= ~MaskOf(a);
    }
}

LayerMask Layers::CollisionMask(int layer) const {
    return layer >= 0 && layer < kCount ? matrix_[layer] : 0;
}

}  // namespace engine
