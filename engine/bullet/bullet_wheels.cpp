// The wheel model: a ray-cast suspension with an implicit stick–slip tyre on friction curves.
//
// Each step (length h) a ray runs from the wheel's mount down its suspension axis u for
// d + r (travel plus radius); a hit at distance t gives the compression x = clamp(d + r − t,
// 0, d) and the spring force F = max(0, k·(x − (1 − p)·d) + c·ẋ), with p the target position
// and ẋ = −(v_mount − v_ground)·n; F·h is applied along the ground normal n, and F is the
// tyre's load N. The tyre frame is the steered rolling direction f projected on the ground and
// the side s = n × f. The wheel spins with ω and inertia I = ½·m_w·r²; motor torque adds T·h/I.
// Slips at the start of the step are σ_f = (ω·r − v·f)/V and σ_s = (v·s)/V with
// V = max(|v·f|, 1 m/s). While the wheel turns at or faster than the ground, each direction
// reads its own curve: below its extremum slip the tyre sticks and may push up to
// N·value_e·stiffness; beyond it slides with N·curve(σ)·stiffness. A braking or locked wheel
// (σ_f < 0) past its extremum slides instead on the combination σ = |(σ_f/e_f, σ_s/e_s)|: the
// curve's value at σ is shared between the directions in proportion to σ_f/e_f and σ_s/e_s, and
// the impulses keep inside that ellipse, (J_f/C_f)² + (J_s/C_s)² ≤ h² with C = N·curve(σ)·
// stiffness of each direction alone: a locked wheel running straight slides on its whole
// asymptote, however small its sideways slip. Three velocity constraints are then solved
// with the body by Gauss–Seidel passes, each with its effective mass and the velocity the body
// will have once this step's forces are integrated (so gravity on a slope cannot creep): brake
// ω → 0 with |L| ≤ T_brake·h; rolling ω·r − v·f → 0 with mass 1 / (1/m_f + r²/I) and
// |J_f| ≤ cap_f·h; sideways v·s → 0 with |J_s| ≤ cap_s·h.
// Every impulse is bounded by what stops the slip, so the tyre never overshoots: stable at a
// 0.02 s step and still at rest. Reported slips are those left after the solve.

#include <algorithm>
#include <cmath>

#include "engine/bullet/bullet_physics_world.h"
#include "engine/scene/world.h"

namespace engine::bullet {

namespace {

constexpr int kPasses = 3;
constexpr float kReferenceSpeed = 1.0f;   // m/s, floor of the slip denominator
constexpr float kMountClearance = 0.15f;  // m above the mount where the suspension ray starts

float EffectiveMass(const btRigidBody& body, const btVector3& rel, const btVector3& dir) {
    btVector3 a = rel.cross(dir);
    float inv = body.getInvMass() + a.dot(body.getInvInertiaTensorWorld() * a);
    return inv > 0 ? 1.0f / inv : 0.0f;
}

}  // namespace

struct WheelContact {
    WheelRec* wheel;
    btVector3 rel{0, 0, 0};  // force point from the centre of mass
    btVector3 fwd{0, 0, 1}, side{1, 0, 0}, normal{0, 1, 0};
    btVector3 ground_velocity{0, 0, 0};
    btRigidBody* ground = nullptr;
    float load = 0;
    float mass_f = 0, mass_s = 0;
    float cap_f = 0, cap_s = 0;    // impulse bounds this step
    float full_f = 0, full_s = 0;  // a sliding tyre's whole ellipse, each direction alone
    float jf = 0, js = 0, brake = 0;
    bool coupled = false;  // braking slide: both directions share one friction ellipse
    float reference = kReferenceSpeed;
};

struct WheelMotion {
    btRigidBody& body;
    btVector3 com;
    // What the solver will add this step, so the tyres cancel the slip gravity would cause.
    btVector3 dv, dw;

    btVector3 PointVelocity(const btVector3& rel) const {
        return body.getLinearVelocity() + dv + (body.getAngularVelocity() + dw).cross(rel);
    }
};

namespace {

// Spring and damper. The damper sees the velocity the body has now, not this step's
// prediction, and only how fast the mount closes on the ground along its normal: a pitched bike
// running over flat road is not compressing its springs, however fast it goes.
float SuspensionLoad(const btRigidBody& body, const WheelCollider& wheel, const btVector3& mount,
                     const btVector3& up, const WheelContact& c, float x, float d, float h) {
    const SuspensionSpring& spring = wheel.suspension_spring;
    btVector3 mount_velocity =
        body.getLinearVelocity() + body.getAngularVelocity().cross(mount) - c.ground_velocity;
    float rate = -mount_velocity.dot(c.normal);
    // The damper may at most stop the compression within the step, never throw the body.
    float damping = spring.damper * rate;
    float stop = EffectiveMass(body, mount, up) * std::fabs(rate) / h;
    float force = spring.spring * (x - (1 - Clamp01(spring.target_position)) * d) +
                  Clamp(damping, -stop, stop);
    return std::max(0.0f, force);
}

// The impulse bounds of one step from the slips at its start.
void BoundTyre(WheelContact& c, const WheelCollider& wheel, float omega, float r, float vf,
               float vs, float h) {
    c.reference = std::max(std::fabs(vf), kReferenceSpeed);
    const WheelFrictionCurve& cf = wheel.forward_friction;
    const WheelFrictionCurve& cs = wheel.sideways_friction;
    float nf = (omega * r - vf) / c.reference / std::max(cf.extremum_slip, 1e-3f);
    float ns = vs / c.reference / std::max(cs.extremum_slip, 1e-3f);
    float combined = std::sqrt(nf * nf + ns * ns);
    // A wheel slower than the ground (braking, locked) slides on one friction ellipse, which
    // is what lets a hand brake swing the rear out. A spinning wheel keeps each curve on its
    // own: wheelspin alone must not take the bike's sideways grip and spin it round.
    c.coupled = nf < 0 && combined > 1;
    if (c.coupled) {
        c.full_f = c.load * std::max(0.0f, cf.Evaluate(combined * cf.extremum_slip)) * h;
        c.full_s = c.load * std::max(0.0f, cs.Evaluate(combined * cs.extremum_slip)) * h;
        c.cap_f = c.full_f * std::fabs(nf) / combined;
        c.cap_s = c.full_s * std::fabs(ns) / combined;
    } else {
        auto grip = [](const WheelFrictionCurve& curve, float normalised) {
            float slip = std::fabs(normalised) * curve.extremum_slip;
            float value = std::fabs(normalised) <= 1 ? curve.extremum_value * curve.stiffness
                                                     : curve.Evaluate(slip);
            return std::max(0.0f, value);
        };
        c.cap_f = c.load * grip(cf, nf) * h;
        c.cap_s = c.load * grip(cs, ns) * h;
    }
}

}  // namespace

void BulletPhysicsWorld::SimulateWheels(BodyRec& b, float h) {
    if (b.wheels.empty())
        return;
    btRigidBody& body = *b.body;
    const WheelMotion motion{body, body.getWorldTransform().getOrigin(),
                             body.getTotalForce() * body.getInvMass() * h * body.getLinearFactor(),
                             body.getInvInertiaTensorWorld() * body.getTotalTorque() * h};
    thread_local std::vector<WheelContact> contacts;  // reused: no allocation per step
    contacts.clear();
    PrepareWheels(b, h, motion, contacts);
    if (b.kinematic)
        return;
    SolveWheels(motion, h, contacts);
    PublishWheels(motion, h, contacts);
}

void BulletPhysicsWorld::PrepareWheels(BodyRec& b, float h, const WheelMotion& motion,
                                       std::vector<WheelContact>& contacts) {
    btRigidBody& body = motion.body;
    const btVector3& com = motion.com;
    bool dynamic = !b.kinematic;
    btTransform obj =
        body.getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-b.com));
    for (WheelRec* w : b.wheels) {
        WheelCollider& wheel = *w->wheel;
        float d = std::max(0.0f, wheel.suspension_distance);
        float r = std::max(0.01f, wheel.radius);
        float inertia = std::max(0.5f * wheel.mass * r * r, 1e-3f);
        float& omega = Omega(wheel);
        btTransform mount = obj * w->local;
        btVector3 top = mount.getOrigin();
        btMatrix3x3 basis = mount.getBasis();
        if (wheel.steer_angle != 0)
            basis *= btMatrix3x3(btQuaternion(btVector3(0, 1, 0), wheel.steer_angle * kDeg2Rad));
        btVector3 up = basis.getColumn(1);
        btVector3 fwd0 = basis.getColumn(2);
        LayerMask mask = world_.layers().CollisionMask(wheel.game_object().layer);
        RayResult ray;
        // The ray starts a little above the mount: a mount pushed just under the road by a hard
        // landing still finds the ground, and the fully compressed spring lifts the bike out.
        const float reach = d + r + kMountClearance;
        bool hit = RayClosest(top + up * kMountClearance, top - up * (d + r), mask, false, &b, ray);
        if (hit && ray.normal.dot(up) <= 0.05f)
            hit = false;  // a wall, not ground
        if (!hit) {
            if (dynamic)
                omega += wheel.motor_torque * h / inertia;
            float stop = std::max(0.0f, wheel.brake_torque) * h / inertia;
            omega = std::fabs(omega) <= stop ? 0.0f : omega - std::copysign(stop, omega);
            // The pose is SyncOut's to publish, from where the step leaves the body.
            Publish(wheel, false, WheelHit{}, 0, Vec3::Zero(), Quat::Identity());
            continue;
        }
        float x = Clamp(reach - ray.fraction * reach, 0.0f, d);
        WheelContact c;
        c.wheel = w;
        c.normal = ray.normal;
        btVector3 point = ray.point + up * wheel.force_app_point_distance;
        c.rel = point - com;
        if (ray.rec && ray.rec->kind == RecKind::kBody) {
            // A moving kinematic floor (a platform) carries the wheel along but takes no push.
            btRigidBody* ground = ray.rec->body->body.get();
            c.ground_velocity = ground->getVelocityInLocalPoint(
                ray.point - ground->getWorldTransform().getOrigin());
            if (!ray.rec->body->kinematic)
                c.ground = ground;
        }
        c.load = SuspensionLoad(body, wheel, top - com, up, c, x, d, h);
        btVector3 f = fwd0 - c.normal * fwd0.dot(c.normal);
        c.fwd =
            f.length2() > 1e-8f ? f.normalized() : c.normal.cross(basis.getColumn(0)).normalized();
        c.side = c.normal.cross(c.fwd);

        WheelHit wheel_hit;
        wheel_hit.point = FromBt(ray.point);
        wheel_hit.normal = FromBt(c.normal);
        wheel_hit.forward_dir = FromBt(c.fwd);
        wheel_hit.sideways_dir = FromBt(c.side);
        wheel_hit.force = c.load;
        if (ray.collider)
            wheel_hit.collider = ray.collider->collider;
        Publish(wheel, true, wheel_hit, x, Vec3::Zero(), Quat::Identity());

        if (!dynamic)
            continue;
        btVector3 impulse = c.normal * (c.load * h);
        body.applyImpulse(impulse, c.rel);
        if (c.ground)
            c.ground->applyImpulse(-impulse, ray.point - c.ground->getWorldTransform().getOrigin());
        omega += wheel.motor_torque * h / inertia;

        btVector3 v = motion.PointVelocity(c.rel) - c.ground_velocity;
        float vf = v.dot(c.fwd), vs = v.dot(c.side);
        BoundTyre(c, wheel, omega, r, vf, vs, h);
        c.mass_f = EffectiveMass(body, c.rel, c.fwd);
        c.mass_s = EffectiveMass(body, c.rel, c.side);
        contacts.push_back(c);
    }
}

void BulletPhysicsWorld::SolveWheels(const WheelMotion& motion, float h,
                                     std::vector<WheelContact>& contacts) {
    for (int pass = 0; pass < kPasses; ++pass) {
        for (WheelContact& c : contacts) {
            WheelCollider& wheel = *c.wheel->wheel;
            float r = std::max(0.01f, wheel.radius);
            float inertia = std::max(0.5f * wheel.mass * r * r, 1e-3f);
            float& omega = Omega(wheel);
            // Brake: hold the wheel up to the brake torque.
            float brake_cap = std::max(0.0f, wheel.brake_torque) * h;
            float brake = Clamp(c.brake - omega * inertia, -brake_cap, brake_cap);
            omega += (brake - c.brake) / inertia;
            c.brake = brake;
            // Rolling: wheel surface and ground move together.
            btVector3 v = motion.PointVelocity(c.rel) - c.ground_velocity;
            float slip = omega * r - v.dot(c.fwd);
            float mass = c.mass_f > 0 ? 1.0f / (1.0f / c.mass_f + r * r / inertia) : 0.0f;
            float jf = Clamp(c.jf + slip * mass, -c.cap_f, c.cap_f);
            // Sideways: no sliding across the tyre.
            float js = Clamp(c.js - v.dot(c.side) * c.mass_s, -c.cap_s, c.cap_s);
            if (c.coupled) {
                // Against the whole ellipse, not each direction's share of it: a share near 0
                // must not take the other direction's grip away.
                float ef = c.full_f > 0 ? jf / c.full_f : 0, es = c.full_s > 0 ? js / c.full_s : 0;
                float q = ef * ef + es * es;
                if (q > 1) {
                    float scale = 1.0f / std::sqrt(q);
                    jf *= scale;
                    js *= scale;
                }
            }
            motion.body.applyImpulse(c.fwd * (jf - c.jf) + c.side * (js - c.js), c.rel);
            omega -= (jf - c.jf) * r / inertia;
            c.jf = jf;
            c.js = js;
        }
    }
}

void BulletPhysicsWorld::PublishWheels(const WheelMotion& motion, float h,
                                       const std::vector<WheelContact>& contacts) {
    for (const WheelContact& c : contacts) {
        WheelCollider& wheel = *c.wheel->wheel;
        float r = std::max(0.01f, wheel.radius);
        btVector3 v = motion.PointVelocity(c.rel) - c.ground_velocity;
        if (c.ground)
            c.ground->applyImpulse(-(c.fwd * c.jf + c.side * c.js),
                                   c.rel + motion.com - c.ground->getWorldTransform().getOrigin());
        WheelHit hit;
        wheel.GetGroundHit(hit);
        hit.forward_slip = (Omega(wheel) * r - v.dot(c.fwd)) / c.reference;
        hit.sideways_slip = v.dot(c.side) / c.reference;
        hit.forward_force = c.jf / h;
        Publish(wheel, true, hit, wheel.compression(), Vec3::Zero(), Quat::Identity());
    }
}

}  // namespace engine::bullet
