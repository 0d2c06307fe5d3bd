#pragma once
// How a surface looks: base colour, texture, emission and blending. Materials are shared
// (std::shared_ptr) between renderers; changing one changes every renderer that uses it, which
// is how a rim colour or a decal frame reaches the screen. Renderers with the same material
// batch together.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/tintable.h"
#include "engine/scene/handle.h"

namespace engine {

class Texture;

enum class BlendMode {
    kOpaque,
    /// Alpha blended, drawn after the opaque scene, farthest first.
    kTransparent,
    /// Added onto what is behind (glows, flares, sparks).
    kAdditive,
};

class Material : public Object, public Tintable {
public:
    Material() = default;
    explicit Material(Color c) : color(c) {}

    /// Multiplies the texture and the vertex colours; alpha is used when blended.
    Color color = Color::White();
    /// Main texture ("_MainTex"); null means plain colour.
    std::shared_ptr<Texture> texture;
    /// Light the surface gives off on its own, added after lighting.
    Color emission = Color::Black();
    BlendMode blend = BlendMode::kOpaque;
    /// False: colour shown as is, no sun, shadows or fog (UI in the world, markers).
    bool lit = true;
    bool double_sided = false;
    bool receive_shadows = true;
    /// Texture coordinates are scaled then offset.
    Vec2 texture_scale{1, 1};
    Vec2 texture_offset{0, 0};

    // Tintable: the colour animations and the garage drive.
    Color tint() const override { return color; }
    void SetTint(Color c) override { color = c; }

    /// Named texture slot: "_MainTex" is `texture`; other names (a projector's "_ShadowTex")
    /// are kept in a table. A null texture clears the slot.
    void SetTexture(std::string_view name, std::shared_ptr<Texture> t);
    /// The named texture, or null.
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    /// Named colour: "_Color" is `color`, "_EmissionColor" is `emission`, others in a table.
    void SetColor(std::string_view name, Color c);
    /// The named colour; white when unset.
    Color GetColor(std::string_view name) const;
    bool HasColor(std::string_view name) const;

    bool blended() const { return blend != BlendMode::kOpaque; }

private:
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
    std::map<std::string, Color, std::less<>> colors_;
};

}  // namespace engine
