/*
 * Bakes the shadows that buildings and lamp posts throw on roads, kerbs and markings into flat
 * polygons. BakeCityShadows slides a caster's corners along the sun's rays onto a receiver's top,
 * takes their convex hull in the receiver's frame, clips it to the top's rectangle and turns the
 * rest back into world space. CachedCityShadows puts a file in front of that, keyed by the sun's
 * direction and the pieces' geometry, and bakes afresh when it can't be read. A patch names its
 * receiver by index into the layout's pieces, so it is tied to their order.
 */
#include "content/city_shadows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/core/cache_file.h"

namespace content {
namespace {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;

// Ramps, barriers and roofs are left out, so they throw no baked shadow.
bool Casts(CityPieceKind kind) {
    return kind == CityPieceKind::kBuilding || kind == CityPieceKind::kLampPost;
}

// Not the grass: streets and pavements cover it wherever buildings stand, and shading it under
// them would only be drawn over.
bool Receives(CityPieceKind kind) {
    return kind == CityPieceKind::kRoad || kind == CityPieceKind::kKerb ||
           kind == CityPieceKind::kMarking;
}

// Caster corners, the receiver's local frame and the way back to the world all go through this one
// rotation; they must agree or patches would land off their receivers.
Quat Rotation(const CityPiece& p) {
    return Quat::Euler(p.pitch, p.yaw, 0);
}

// Twice the signed area of the triangle o, a, b: positive for a left turn, negative for a right
// turn, zero when the points lie on one line. (0,0), (1,0), (0,1) gives 1.
float Cross2(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain; counter-clockwise in (x, z).
std::vector<Vec2> ConvexHull(std::vector<Vec2> pts) {
    std::sort(pts.begin(), pts.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (pts.size() < 3)
        return pts;
    std::vector<Vec2> hull(2 * pts.size());
    size_t k = 0;
    // The lower chain. Popping on zero as well as on right turns also drops duplicates and points
    // along a straight edge, such as the pairs a box's top and bottom corners make under an
    // overhead sun.
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && Cross2(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    // The upper chain, walking back from the last point but one; `lower` stops the pops from
    // eating into the finished lower chain.
    for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross2(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    // The walk back ends on the starting point, so the last entry repeats the first and is cut
    // off.
    hull.resize(k - 1);
    return hull;
}

// Keeps the part of `poly` where `inside` (the signed distance to one edge) is not negative.
template <class F>
std::vector<Vec2> ClipBy(const std::vector<Vec2>& poly, F inside) {
    std::vector<Vec2> out;
    out.reserve(poly.size() + 1);  // a line cuts a convex outline at two points at most
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const float da = inside(a), db = inside(b);
        if (da >= 0)
            out.push_back(a);
        if ((da >= 0) != (db >= 0)) {
            // The distances have opposite signs here, so the divisor can't be zero. With da = 3
            // and db = -1, t is 0.75: the crossing lies three quarters of the way from a to b.
            const float t = da / (da - db);
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    return out;
}

// `poly` cut to the rectangle of half sizes `half` round the origin.
std::vector<Vec2> ClipToRect(std::vector<Vec2> poly, Vec2 half) {
    poly = ClipBy(poly, [&](Vec2 p) { return half.x - p.x; });
    poly = ClipBy(poly, [&](Vec2 p) { return p.x + half.x; });
    poly = ClipBy(poly, [&](Vec2 p) { return half.y - p.y; });
    return ClipBy(poly, [&](Vec2 p) { return p.y + half.y; });
}

// Shoelace sum over the closed outline: positive for counter-clockwise corners, zero for an empty
// one.
float Area(const std::vector<Vec2>& poly) {
    float a = 0;
    for (size_t i = 0; i < poly.size(); ++i)
        a += Cross2({0, 0}, poly[i], poly[(i + 1) % poly.size()]);
    return a / 2;
}

// Bumped whenever the bake or the layout below changes.
constexpr engine::CacheFileKind kShadowFile{{'W', 'H', 'L', 'S', 'H', 'A', 'D', 'E'}, 1};

// Covers just the fields the bake reads, so a new colour keeps the cached file while a moved or
// reordered piece gets a new key. If the bake starts to read another field, add it here.
std::uint64_t ShadowKey(const CityLayout& layout, Vec3 towards_sun) {
    engine::CacheKey key(kShadowFile);
    key.AddValue(towards_sun);
    key.AddValue(static_cast<std::uint64_t>(layout.pieces.size()));
    for (const CityPiece& p : layout.pieces) {
        key.AddValue(p.kind);
        key.AddValue(p.center);
        key.AddValue(p.size);
        key.AddValue(p.yaw);
        key.AddValue(p.pitch);
    }
    return key.value();
}

std::optional<std::vector<ShadowPatch>> ReadShadows(const std::string& bytes, size_t pieces) {
    engine::CacheReader in(bytes);
    std::uint64_t count = 0;
    if (!in.GetCount(count, 2 * sizeof(std::uint64_t)))
        return std::nullopt;
    std::vector<ShadowPatch> patches(count);
    for (ShadowPatch& patch : patches) {
        std::uint64_t receiver = 0, corners = 0;
        // The receiver is used as an index into the pieces, so one out of range rejects the whole
        // file rather than a single patch.
        if (!in.Get(receiver) || receiver >= pieces || !in.GetCount(corners, sizeof(Vec3)))
            return std::nullopt;
        patch.receiver = receiver;
        patch.outline.resize(corners);
        for (Vec3& corner : patch.outline) in.Get(corner);
    }
    if (!in.done())
        return std::nullopt;
    return patches;
}

}  // namespace

// For a unit `towards_sun` the result is at right angles to it and tilted downwards, so a patch
// lit with this normal gets no direct sunlight. With the sun straight overhead the difference
// shrinks to zero and can't be normalized, hence the plain Down.
Vec3 ShadowNormal(Vec3 towards_sun) {
    const Vec3 n = towards_sun * Dot(Vec3::Up(), towards_sun) - Vec3::Up();
    return n.Length() < 1e-4f ? Vec3::Down() : n.Normalized();
}

std::vector<ShadowPatch> BakeCityShadows(const CityLayout& layout, Vec3 towards_sun) {
    std::vector<ShadowPatch> patches;
    // A low sun throws shadows across the whole district; one at the horizon throws none.
    if (towards_sun.y < 0.05f)
        return patches;
    // Every caster is tested against every receiver: keep just what the quick test reads.
    struct Receiver {
        size_t index;
        float plane;
        Vec2 lo, hi;
    };
    std::vector<Receiver> receivers;
    for (size_t r = 0; r < layout.pieces.size(); ++r) {
        const CityPiece& p = layout.pieces[r];
        if (!Receives(p.kind))
            continue;
        // Half the longer side in both directions keeps the bounds valid at a yaw of 0 or 90
        // without turning the box. They may be too wide, which costs only a wasted exact test.
        const float reach = std::max(p.size.x, p.size.z) / 2;
        receivers.push_back({r,
                             p.center.y + p.size.y / 2,
                             {p.center.x - reach, p.center.z - reach},
                             {p.center.x + reach, p.center.z + reach}});
    }
    for (const CityPiece& caster : layout.pieces) {
        if (!Casts(caster.kind))
            continue;
        const Quat rot = Rotation(caster);
        std::array<Vec3, 8> corners;
        for (int i = 0; i < 8; ++i) {
            const Vec3 h{(i & 1 ? 0.5f : -0.5f) * caster.size.x,
                         (i & 2 ? 0.5f : -0.5f) * caster.size.y,
                         (i & 4 ? 0.5f : -0.5f) * caster.size.z};
            corners[i] = caster.center + rot * h;
        }
        float top = corners[0].y;
        for (const Vec3& c : corners) top = std::max(top, c.y);
        // Everything the shadow can reach on the ground, to pass over receivers far from it.
        Vec2 lo{corners[0].x, corners[0].z}, hi = lo;
        // Takes in both the corner itself and its shadow at y = 0, so a receiver whose top lies
        // between those heights is covered too.
        for (const Vec3& c : corners)
            for (const Vec3& q : {c, c - towards_sun * (c.y / towards_sun.y)}) {
                lo = {std::min(lo.x, q.x), std::min(lo.y, q.z)};
                hi = {std::max(hi.x, q.x), std::max(hi.y, q.z)};
            }
        for (const Receiver& near : receivers) {
            // A caster that does not rise above the receiver's top can't shade it; the other tests
            // compare the two rectangles on the ground.
            if (top <= near.plane || near.hi.x < lo.x || near.lo.x > hi.x || near.hi.y < lo.y ||
                near.lo.y > hi.y)
                continue;
            const size_t r = near.index;
            const CityPiece& receiver = layout.pieces[r];
            const float plane = near.plane;
            // The caster's corners slid along the sun's rays onto the receiver's top, in the
            // receiver's own frame.
            const Quat to_local = Rotation(receiver).Inverse();
            std::vector<Vec2> flat;
            flat.reserve(corners.size());
            for (const Vec3& c : corners) {
                // Moves the corner down the ray until its height equals the plane. With the sun at
                // (0.6, 0.8, 0), a corner 8 above the plane moves by 10 times that vector: 8 down
                // and 6 along -x.
                const Vec3 on = c - towards_sun * ((c.y - plane) / towards_sun.y);
                const Vec3 local = to_local * (on - receiver.center);
                flat.push_back({local.x, local.z});
            }
            std::vector<Vec2> poly =
                ClipToRect(ConvexHull(std::move(flat)), {receiver.size.x / 2, receiver.size.z / 2});
            // Clipping leaves nothing when the shadow misses the receiver, and a sliver when it
            // barely touches; neither is worth a patch.
            if (poly.size() < 3 || std::fabs(Area(poly)) < 1e-3f)
                continue;
            ShadowPatch patch{r, {}};
            patch.outline.reserve(poly.size());
            const Quat to_world = Rotation(receiver);
            // Back to the world at the receiver's top, raised by kShadowLift along the receiver's
            // own up axis so that the patch does not share a plane with the surface.
            for (Vec2 p : poly)
                patch.outline.push_back(
                    receiver.center + to_world * Vec3{p.x, receiver.size.y / 2 + kShadowLift, p.y});
            patches.push_back(std::move(patch));
        }
    }
    return patches;
}

std::vector<ShadowPatch> CachedCityShadows(const CityLayout& layout, Vec3 towards_sun,
                                           const std::string& cache_folder) {
    // An empty folder name turns caching off: nothing is read or written.
    if (cache_folder.empty())
        return BakeCityShadows(layout, towards_sun);
    const std::uint64_t key = ShadowKey(layout, towards_sun);
    const std::string path = engine::CacheFilePath(cache_folder, key, ".shadows");
    if (const auto bytes = engine::ReadCacheFile(path, kShadowFile, key))
        if (auto patches = ReadShadows(*bytes, layout.pieces.size()))
            return std::move(*patches);
    std::vector<ShadowPatch> patches = BakeCityShadows(layout, towards_sun);
    engine::CacheWriter out;
    // The order and widths written here must match what ReadShadows takes: the patch count, then
    // per patch its receiver, corner count and corners. Change both together and bump the version
    // in kShadowFile.
    out.Put(static_cast<std::uint64_t>(patches.size()));
    for (const ShadowPatch& patch : patches) {
        out.Put(static_cast<std::uint64_t>(patch.receiver));
        out.Put(static_cast<std::uint64_t>(patch.outline.size()));
        for (const Vec3& corner : patch.outline) out.Put(corner);
    }
    engine::WriteCacheFile(path, kShadowFile, key, out.bytes());
    return patches;
}

}  // namespace content
