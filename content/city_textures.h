#pragma once
// The district's surfaces, painted in code: small repeating tiles. The pixels are painted once
// per process; each city gets its own textures made from them, since a texture's GPU copy
// belongs to one renderer.

#include <memory>

namespace engine {
class Texture;
}  // namespace engine

namespace content {

struct CityTextures {
    /// Asphalt grain with patches, cracks and worn lanes; one tile is `kAsphaltTile` metres.
    std::shared_ptr<engine::Texture> asphalt;
    /// Paving slabs for kerbs and pavements.
    std::shared_ptr<engine::Texture> paving;
    /// A façade of 4 × 4 windows, some lit, some dark; one tile is `kFacadeTile` metres wide and
    /// `kFacadeFloors` storeys high. Its corner texel is plain wall (roofs sample only that).
    std::shared_ptr<engine::Texture> facade;
    /// Ground-floor shop fronts: a sign band over glass and doors.
    std::shared_ptr<engine::Texture> shopfront;
    /// Ramp surface: grip plates between yellow and black hazard stripes.
    std::shared_ptr<engine::Texture> ramp;
    /// A soft round pool of light, white, its strength in alpha.
    std::shared_ptr<engine::Texture> light_pool;

    /// New textures from pixels painted on first use.
    static CityTextures Create();
};

/// A new soft round spot, white, its strength in alpha: pools of light, shadows under bikes.
std::shared_ptr<engine::Texture> MakeSoftSpot();

inline constexpr float kAsphaltTile = 6;
inline constexpr float kPavingTile = 2;
inline constexpr float kFacadeTile = 12;
inline constexpr float kFacadeFloors = 4;
inline constexpr float kStoreyHeight = 3.5f;
inline constexpr float kShopfrontTile = 8;
inline constexpr float kShopfrontHeight = 4.2f;

}  // namespace content
