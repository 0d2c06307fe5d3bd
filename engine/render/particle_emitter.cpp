/*
 * Runs a particle system on the CPU: Update passes the frame's delta to Simulate, which ages and
 * moves the living particles, removes the expired ones and then emits the new ones that are due.
 * Emit can also be called directly, even while emitting is off. New particles go to the end of one
 * list, so its front is the oldest.
 */
#include "engine/render/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine {

float ParticleEmitter::Random01() {
    // xorshift32: cheap, and the same sequence every run.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits over 2^24 give a value from 0 up to but not including 1; a float holds 24
    // bits exactly.
    return (rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleEmitter::Emit(int count) {
    if (count <= 0 || max_particles <= 0)
        return;
    const Transform& t = transform();
    Vec3 origin = t.position();
    Quat rot = t.rotation();
    float max_angle = Clamp(cone_angle, 0.0f, 180.0f) * kDeg2Rad;
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(particles_.size()) >= max_particles)
            particles_.erase(particles_.begin());
        // Uniform over the spherical cap of the cone.
        float cos_a = 1 - Random01() * (1 - std::cos(max_angle));
        float sin_a = std::sqrt(std::max(0.0f, 1 - cos_a * cos_a));
        float phi = Random01() * 2 * kPi;
        Vec3 local_dir{sin_a * std::cos(phi), sin_a * std::sin(phi), cos_a};
        Particle p;
        p.position = origin;
        p.velocity = rot * local_dir * start_speed;
        p.color = start_color;
        p.size = start_size;
        // Kept above 0 because Simulate divides by it.
        p.lifetime = std::max(1e-3f, start_lifetime);
        particles_.push_back(p);
    }
}

void ParticleEmitter::Update() {
    Simulate(world().time().delta());
}

void ParticleEmitter::Simulate(float dt) {
    if (dt <= 0)
        return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        float k = Clamp01(p.age / p.lifetime);
        p.size = LerpUnclamped(start_size, end_size, k);
        p.color = start_color;
        p.color.a = start_color.a * (1 - k);
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    if (!emitting_) {
        emit_carry_ = 0;
        return;
    }
    emit_carry_ += std::max(0.0f, emission_rate) * dt;
    // A hair of slack so 20/s over ten 0.02 s frames gives 4, not 3, despite rounding.
    int n = static_cast<int>(emit_carry_ + 1e-4f);
    // The fraction waits for later steps: at 20/s and 0.02 s the carry reaches 0.4, 0.8, then 1.2,
    // which emits one and leaves 0.2.
    emit_carry_ -= n;
    Emit(n);
}

}  // namespace engine
