/*
 * Vector, colour, quaternion, matrix and scalar maths, computed from the arguments alone with no
 * shared state. Angles are in degrees at the interface and turn into radians only around the
 * trigonometric calls. Many functions give degenerate input a fixed result, such as a zero vector
 * or the identity rotation, and others here test for it. Repeat underlies the wrapping of angles
 * and hues, and quaternions built from bases, blends or vector pairs are normalised before they
 * are returned.
 */
#include "engine/core/math.h"

#include <algorithm>

namespace engine {

Vec2 Vec2::Normalized() const {
    float len = Length();
    return len > kEpsilon ? *this / len : Vec2{};
}

// A vector no longer than kEpsilon has no usable direction and gives Vec3{}, which AngleAxis and
// LookRotation detect by its zero length.
Vec3 Vec3::Normalized() const {
    float len = Length();
    return len > kEpsilon ? *this / len : Vec3{};
}

float Angle(Vec3 from, Vec3 to) {
    float denom = std::sqrt(from.LengthSquared() * to.LengthSquared());
    if (denom < 1e-15f)
        return 0;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    return std::acos(Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

// The sign is positive when the cross product points to the same side as `axis`: from (1,0,0) to
// (0,1,0) about (0,0,1) is +90. A dot product of zero, as for parallel vectors, keeps the angle
// positive.
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    float unsigned_angle = Angle(from, to);
    return Dot(axis, Cross(from, to)) < 0 ? -unsigned_angle : unsigned_angle;
}

Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float max_delta) {
    Vec3 d = target - current;
    float dist = d.Length();
    // Returning the target itself makes arrival exact, with no drift around it. The kEpsilon test
    // also keeps the division below from a zero distance when max_delta is negative.
    if (dist <= max_delta || dist < kEpsilon)
        return target;
    return current + d / dist * max_delta;
}

// Dividing by the squared length means `normal` need not be a unit vector. One too short to define
// a plane leaves v unchanged.
Vec3 ProjectOnPlane(Vec3 v, Vec3 normal) {
    float sq = normal.LengthSquared();
    if (sq < kEpsilon)
        return v;
    return v - normal * (Dot(v, normal) / sq);
}

Vec3 ClampLength(Vec3 v, float max_length) {
    float len = v.Length();
    return len > max_length && len > 0 ? v * (max_length / len) : v;
}

Color Lerp(Color a, Color b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Color ColorFromHSV(float h, float s, float v, float a) {
    h = Repeat(h, 1.0f) * 6.0f;
    // Repeat may return exactly 1 through rounding, making h equal 6; the remainder folds that
    // back to sector 0.
    int sector = static_cast<int>(h) % 6;
    float f = h - std::floor(h);
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
        case 0:
            return {v, t, p, a};
        case 1:
            return {q, v, p, a};
        case 2:
            return {p, v, t, a};
        case 3:
            return {p, q, v, a};
        case 4:
            return {t, p, v, a};
        default:
            return {v, p, q, a};
    }
}

void ColorToHSV(Color c, float& h, float& s, float& v) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    float d = mx - mn;
    v = mx;
    s = mx > 0 ? d / mx : 0;
    // Greys have no hue; 0 is reported, and the divisions by d are avoided.
    if (d <= 0) {
        h = 0;
        return;
    }
    // The largest channel picks the third of the circle and the other two the offset in it. For
    // (1, 0, 0.5) that is -0.5, or -0.083 of a turn, which Repeat wraps to 0.917.
    if (mx == c.r)
        h = (c.g - c.b) / d;
    else if (mx == c.g)
        h = 2 + (c.b - c.r) / d;
    else
        h = 4 + (c.r - c.g) / d;
    h = Repeat(h / 6.0f, 1.0f);
}

// --- Quaternions -------------------------------------------------------------

namespace {

// AngleAxis about an axis already of unit length, which Euler's are: normalising one changes no
// bit, so it is left out.
Quat TurnAboutUnit(float degrees, Vec3 unit_axis) {
    // Quaternions hold the sine and cosine of half the angle: a 90 degree turn has w = cos 45°,
    // about 0.707.
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {unit_axis.x * s, unit_axis.y * s, unit_axis.z * s, std::cos(half)};
}

}  // namespace

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    if (n.LengthSquared() == 0)
        return Identity();
    return TurnAboutUnit(degrees, n);
}

Quat Quat::Euler(float x, float y, float z) {
    // Applied Z first, then X, then Y: q = qy · qx · qz.
    return TurnAboutUnit(y, Vec3::Up()) * TurnAboutUnit(x, Vec3::Right()) *
           TurnAboutUnit(z, Vec3::Forward());
}

// The axes must be of unit length, perpendicular and right-handed (x × y = z), as LookRotation
// supplies them; a mirrored basis has no quaternion.
static Quat FromBasis(Vec3 x, Vec3 y, Vec3 z) {
    // Columns x, y, z form a rotation matrix.
    float m00 = x.x, m11 = y.y, m22 = z.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // In each branch s is four times the component taken as 0.25 * s, and the branch is chosen to
    // keep that divisor away from zero. With no rotation the trace is 3, s is 4 and w is 1; a half
    // turn about x has trace -1 and takes the second branch with x = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
    }
    return q.Normalized();
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 z = forward.Normalized();
    if (z.LengthSquared() == 0)
        return Identity();
    // `up` only settles the roll and need not be perpendicular to `forward`, as y is rebuilt from
    // z and x below. The cross product vanishes when the two are parallel or `up` is zero.
    Vec3 x = Cross(up, z).Normalized();
    if (x.LengthSquared() == 0) {
        // Forward parallel to up: pick any perpendicular right.
        x = Cross(std::fabs(z.y) < 0.9f ? Vec3::Up() : Vec3::Right(), z).Normalized();
    }
    Vec3 y = Cross(z, x);
    return FromBasis(x, y, z);
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.Normalized(), b = to.Normalized();
    float d = Dot(a, b);
    if (d > 1 - 1e-6f)
        return Identity();
    // Opposite directions leave both the cross product and 1 + d near zero, so a half turn about
    // some perpendicular axis is used. The second cross product covers vectors lying along the
    // right axis itself.
    if (d < -1 + 1e-6f) {
        Vec3 axis = Cross(Vec3::Right(), a);
        if (axis.LengthSquared() < 1e-6f)
            axis = Cross(Vec3::Up(), a);
        return AngleAxis(180, axis);
    }
    Vec3 c = Cross(a, b);
    // The cross product has length sin θ and w is 1 + cos θ, which stand in the ratio of the half
    // angle's sine to its cosine, so normalising gives the rotation without trigonometry. At 90
    // degrees both are 1 and become 0.707.
    return Quat{c.x, c.y, c.z, 1 + d}.Normalized();
}

namespace {

// EulerAngles and its one-angle forms share these, so each angle comes out the same either way.
// The matrix rows needed for R = Ry · Rx · Rz, and whether the pitch is clear of gimbal lock.
float SinPitch(const Quat& q) {
    float m12 = 2 * (q.y * q.z - q.x * q.w);
    // For this order m12 is minus the sine of the pitch. The clamp keeps rounding from taking asin
    // outside its domain.
    return Clamp(-m12, -1.0f, 1.0f);
}
// The limit corresponds to a pitch of about 89.74 degrees; closer to vertical, the terms used for
// yaw and roll both shrink towards zero and atan2 would return noise.
bool ClearOfLock(float sin_pitch) {
    return std::fabs(sin_pitch) < 0.99999f;
}
float YawRadians(const Quat& q, bool clear) {
    if (clear) {
        // These are sin(yaw) and cos(yaw), both multiplied by cos(pitch), a common factor that
        // atan2 cancels.
        float m02 = 2 * (q.x * q.z + q.y * q.w), m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
        return std::atan2(m02, m22);
    }
    // Gimbal lock: the roll is folded into the yaw.
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z), m20 = 2 * (q.x * q.z - q.y * q.w);
    // With the roll taken as zero, m00 is cos(yaw) and m20 is -sin(yaw).
    return std::atan2(-m20, m00);
}
float RollRadians(const Quat& q, bool clear) {
    if (!clear)
        return 0;
    float m10 = 2 * (q.x * q.y + q.z * q.w), m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    return std::atan2(m10, m11);
}
// Brings the angle into 0 to 360, so -90 becomes 270. Values within 0.0001 of a full turn become
// 0, so a tiny negative rounding error does not show as almost 360.
float WrapDegrees(float rad) {
    float d = Repeat(rad * kRad2Deg, 360.0f);
    return d >= 360.0f - 1e-4f ? 0.0f : d;
}

}  // namespace

Vec3 Quat::EulerAngles() const {
    float sx = SinPitch(*this);
    bool clear = ClearOfLock(sx);
    return {WrapDegrees(std::asin(sx)), WrapDegrees(YawRadians(*this, clear)),
            WrapDegrees(RollRadians(*this, clear))};
}

float Quat::EulerY() const {
    return WrapDegrees(YawRadians(*this, ClearOfLock(SinPitch(*this))));
}

float Quat::EulerZ() const {
    return WrapDegrees(RollRadians(*this, ClearOfLock(SinPitch(*this))));
}

Quat Quat::Normalized() const {
    float len = std::sqrt(x * x + y * y + z * z + w * w);
    if (len < kEpsilon)
        return Identity();
    return {x / len, y / len, z / len, w / len};
}

Vec3 Quat::Forward() const {
    return *this * Vec3::Forward();
}
Vec3 Quat::Up() const {
    return *this * Vec3::Up();
}
Vec3 Quat::Right() const {
    return *this * Vec3::Right();
}

// The order matters: the product turns a vector by b first and then by a, which Euler relies on.
Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates with two cross products instead of building a matrix. This holds for unit quaternions
// only; q is not normalised here.
Vec3 operator*(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

float Dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float Angle(Quat a, Quat b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
    // Turns below roughly 0.16 degrees count as 0, since acos is very coarse in float near 1.
    // RotateTowards then goes straight to its target.
    return d > 1 - 1e-6f ? 0.0f : 2.0f * std::acos(std::fmin(d, 1.0f)) * kRad2Deg;
}

Quat Slerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    float d = Dot(a, b);
    // Negating b keeps the same rotation but takes the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(theta) approaches zero and the weights below would lose
    // precision; a normalised blend is almost identical there. It also keeps dot products rounded
    // above 1 away from acos.
    if (d > 0.9995f)
        return Lerp(a, b, t);
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

// A straight blend pulled back to unit length: cheaper than Slerp, but the turning speed is not
// quite even over t.
Quat Lerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    if (Dot(a, b) < 0)
        b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}
        .Normalized();
}

Quat RotateTowards(Quat from, Quat to, float max_degrees) {
    float angle = Angle(from, to);
    // Also avoids dividing by zero below. Otherwise the step is a share of the whole angle: 90
    // degrees apart with a limit of 30 gives t = 1/3.
    if (angle == 0)
        return to;
    return Slerp(from, to, std::fmin(1.0f, max_degrees / angle));
}

// --- Matrices ----------------------------------------------------------------

Mat4 Mat4::TRS(Vec3 t, Quat r, Vec3 s) {
    Mat4 out;
    // Each column is the image of one local axis, so points are scaled first, then rotated, then
    // moved. Columns lie one after another in m, which puts the translation in m[12] to m[14].
    Vec3 cx = r * Vec3::Right() * s.x, cy = r * Vec3::Up() * s.y, cz = r * Vec3::Forward() * s.z;
    out.m[0] = cx.x;
    out.m[1] = cx.y;
    out.m[2] = cx.z;
    out.m[3] = 0;
    out.m[4] = cy.x;
    out.m[5] = cy.y;
    out.m[6] = cy.z;
    out.m[7] = 0;
    out.m[8] = cz.x;
    out.m[9] = cz.y;
    out.m[10] = cz.z;
    out.m[11] = 0;
    out.m[12] = t.x;
    out.m[13] = t.y;
    out.m[14] = t.z;
    out.m[15] = 1;
    return out;
}

Mat4 Mat4::Perspective(float fov_y_degrees, float aspect, float n, float f) {
    Mat4 out;
    float t = 1.0f / std::tan(fov_y_degrees * kDeg2Rad * 0.5f);
    // Clears every default entry; at(3, 3) in particular must be 0 for clip w to be z alone.
    for (float& v : out.m) v = 0;
    out.at(0, 0) = t / aspect;
    out.at(1, 1) = t;
    // View space looks down +Z; clip w = z.
    out.at(2, 2) = (f + n) / (f - n);
    // With the entry above, depth after the divide by w runs from -1 at z = n to 1 at z = f. The
    // planes must differ, and n must not be 0.
    out.at(2, 3) = -2 * f * n / (f - n);
    out.at(3, 2) = 1;
    return out;
}

// Maps each range linearly onto -1 to 1, so no range may be empty. With l = 0 and r = 800 the
// scale is 0.0025 and the offset -1, which sends x = 800 to 1.
Mat4 Mat4::Orthographic(float l, float r, float b, float t, float n, float f) {
    Mat4 out;
    out.at(0, 0) = 2 / (r - l);
    out.at(1, 1) = 2 / (t - b);
    out.at(2, 2) = 2 / (f - n);
    out.at(0, 3) = -(r + l) / (r - l);
    out.at(1, 3) = -(t + b) / (t - b);
    out.at(2, 3) = -(f + n) / (f - n);
    return out;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    Vec4 r = *this * Vec4{p.x, p.y, p.z, 1};
    // The divide matters for projections. A point with w = 0 has no finite image and is returned
    // undivided.
    float w = r.w != 0 ? r.w : 1;
    return {r.x / w, r.y / w, r.z / w};
}

// Leaves out the translation column, so it suits directions and offsets rather than positions.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

bool Mat4::Mirrors() const {
    Vec3 cx{at(0, 0), at(1, 0), at(2, 0)}, cy{at(0, 1), at(1, 1), at(2, 1)},
        cz{at(0, 2), at(1, 2), at(2, 2)};
    // The sign of the 3×3 determinant: a scale of (-1, 1, 1) mirrors, while (-1, -1, 1) is only a
    // half turn.
    return Dot(Cross(cx, cy), cz) < 0;
}

// Inverts by cofactors: inv holds the transposed cofactor matrix, which is divided by the
// determinant at the end.
Mat4 Mat4::Inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses four cofactors already computed instead of expanding the determinant afresh.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 out;
    // A singular matrix, such as one with a zero scale, gives a default Mat4 and no other signal.
    // The limit is absolute, so a uniform scale of 1e-7, with determinant 1e-21, counts as
    // singular too.
    if (std::fabs(det) < 1e-20f)
        return out;
    for (int i = 0; i < 16; ++i) out.m[i] = inv[i] / det;
    return out;
}

// The product applies b first and then a. It is built in a separate matrix, so assigning it back
// to an operand works.
Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.at(r, k) * b.at(k, c);
            out.at(r, c) = s;
        }
    return out;
}

Vec4 operator*(const Mat4& a, Vec4 v) {
    return {a.at(0, 0) * v.x + a.at(0, 1) * v.y + a.at(0, 2) * v.z + a.at(0, 3) * v.w,
            a.at(1, 0) * v.x + a.at(1, 1) * v.y + a.at(1, 2) * v.z + a.at(1, 3) * v.w,
            a.at(2, 0) * v.x + a.at(2, 1) * v.y + a.at(2, 2) * v.z + a.at(2, 3) * v.w,
            a.at(3, 0) * v.x + a.at(3, 1) * v.y + a.at(3, 2) * v.z + a.at(3, 3) * v.w};
}

// --- Scalars -------------------------------------------------------------------

float InverseLerp(float a, float b, float v) {
    // An empty range would divide by zero. A reversed one works: from 10 to 0, v = 2.5 gives 0.75.
    if (a == b)
        return 0;
    return Clamp01((v - a) / (b - a));
}

float Repeat(float t, float length) {
    if (length <= 0)
        return 0;
    // floor rounds down rather than towards zero, so negatives wrap upwards: -30 over 360 gives
    // 330. Rounding can yield exactly `length`, which callers needing a half-open range must
    // handle.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// A triangle wave with period twice the length: for length 3, t = 4 is on the way back and gives
// 2.
float PingPong(float t, float length) {
    t = Repeat(t, length * 2);
    return length - std::fabs(t - length);
}

// The shortest signed turn, above -180 and up to 180: from 350 to 10 is 20, from 10 to 350 is -20.
// Exactly opposite angles give +180.
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    return d;
}

// The result is not wrapped: from 350 to 10 at t = 1 it is 370.
float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowards(float current, float target, float max_delta) {
    if (std::fabs(target - current) <= max_delta)
        return target;
    return current + Sign(target - current) * max_delta;
}

float MoveTowardsAngle(float current, float target, float max_delta) {
    float delta = DeltaAngle(current, target);
    if (-max_delta < delta && delta < max_delta)
        return target;
    // Steps towards the nearest equivalent of the target, so the result may leave 0 to 360. From
    // 350 towards 10 with a limit of 15 it is 365.
    return MoveTowards(current, current + delta, max_delta);
}

// Follows the target like a critically damped spring. The caller must keep `velocity` between
// calls, as it carries the motion from one step to the next.
float SmoothDamp(float current, float target, float& velocity, float smooth_time, float dt,
                 float max_speed) {
    // No time has passed, so velocity is untouched, and the division by dt below is avoided.
    if (dt <= 0)
        return current;
    smooth_time = std::fmax(0.0001f, smooth_time);
    float omega = 2.0f / smooth_time;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original_target = target;
    float max_change = max_speed * smooth_time;
    // Limiting the distance the spring sees is what limits the speed. The working target moves to
    // match, and the real one is kept for the overshoot test.
    change = Clamp(change, -max_change, max_change);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((original_target - current > 0) == (out > original_target)) {
        out = original_target;
        // out now equals the target, so this sets the velocity to zero.
        velocity = (out - original_target) / dt;
    }
    return out;
}

float SmoothDampAngle(float current, float target, float& velocity, float smooth_time, float dt,
                      float max_speed) {
    // Moves the target to its equivalent nearest `current`, so the spring takes the short way
    // across 0/360.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smooth_time, dt, max_speed);
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The curve 3t² - 2t³ is flat at both ends: t = 0.25 becomes 0.15625, and 0.5 stays 0.5.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1 - t);
}

}  // namespace engine
