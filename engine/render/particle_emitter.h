#pragma once
// Particles simulated on the CPU in scaled time (dust, nitro flames, celebration sparks), drawn
// as camera-facing quads. Simulation runs without a renderer, so tests can count particles.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_scene.h"
#include "engine/scene/component.h"

namespace engine {

class Material;

struct Particle {
    Vec3 position;  // world space
    Vec3 velocity;  // metres per second
    Color color;
    float size = 0.1f;
    float age = 0, lifetime = 1;  // seconds
};

class ParticleEmitter : public Cloneable<ParticleEmitter> {
public:
    /// New particles per second while emitting.
    float emission_rate = 10;
    /// Colour of a new particle; it fades to transparent over its life.
    Color start_color = Color::White();
    /// Metres across.
    float start_size = 0.2f, end_size = 0.4f;
    /// Metres per second along the emitter's forward axis, spread by `cone_angle`.
    float start_speed = 2;
    /// Degrees from forward in which particles leave; 0 is a straight jet, 180 all around.
    float cone_angle = 25;
    float start_lifetime = 1;
    /// Acceleration in metres per second squared (world space).
    Vec3 gravity{0, -2, 0};
    /// Oldest particles go first once this many are alive.
    int max_particles = 500;
    /// Null draws soft additive discs.
    std::shared_ptr<Material> material;

    bool emitting() const { return emitting_; }
    /// Starts or stops new particles; the living ones finish their lives.
    void SetEmitting(bool on) { emitting_ = on; }
    /// Emits `count` particles at once.
    void Emit(int count);
    /// Removes every particle.
    void Clear() { particles_.clear(); }
    /// Advances the simulation by `dt` seconds (Update calls it with the frame's scaled time).
    void Simulate(float dt);
    int particle_count() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    void Update() override;
    void OnEnable() override { RenderScene::Of(world()).particles.Add(this); }
    void OnDisable() override { RenderScene::Of(world()).particles.Remove(this); }
    std::string_view type_name() const override { return "ParticleEmitter"; }

private:
    template <class>
    friend class RenderList;
    float Random01();
    RenderSlot render_slot_;
    bool emitting_ = true;
    float emit_carry_ = 0;
    uint32_t rng_ = 0x9E3779B9u;
    std::vector<Particle> particles_;
};

}  // namespace engine
