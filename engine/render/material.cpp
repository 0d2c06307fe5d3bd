/*
 * Stores a material's textures and colours by name. "_MainTex", "_Color" and "_EmissionColor" are
 * routed to plain fields and other names to maps; setters and getters must share this split, or a
 * value set by name would not be read back.
 */
#include "engine/render/material.h"

#include "engine/render/texture.h"

namespace engine {

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
    if (name == "_MainTex") {
        texture = std::move(t);
        return;
    }
    // Null erases the entry instead of storing it; GetTexture returns null for a missing name
    // anyway.
    if (!t) {
        if (auto it = textures_.find(name); it != textures_.end())
            textures_.erase(it);
        return;
    }
    textures_[std::string(name)] = std::move(t);
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    if (name == "_MainTex")
        return texture;
    auto it = textures_.find(name);
    return it != textures_.end() ? it->second : nullptr;
}

void Material::SetColor(std::string_view name, Color c) {
    if (name == "_Color")
        color = c;
    else if (name == "_EmissionColor")
        emission = c;
    else
        colors_[std::string(name)] = c;
}

Color Material::GetColor(std::string_view name) const {
    if (name == "_Color")
        return color;
    if (name == "_EmissionColor")
        return emission;
    auto it = colors_.find(name);
    // White also stands for a missing name; HasColor tells the two cases apart.
    return it != colors_.end() ? it->second : Color::White();
}

bool Material::HasColor(std::string_view name) const {
    return name == "_Color" || name == "_EmissionColor" || colors_.count(name) > 0;
}

}  // namespace engine
