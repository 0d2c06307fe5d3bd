// The streets' baked shadows fall exactly where the sun is hidden, and only there; a kept
// bake is read back while the layout and the sun stay the same.

#include "content/city_shadows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/temp_folder.h"

namespace {

using content::CityPiece;
using content::CityPieceKind;
using engine::Quat;
using engine::Vec3;

// Whether the ray from `p` towards the sun passes through the box `b` (slab test in its frame).
bool SunHidden(Vec3 p, Vec3 towards_sun, const CityPiece& b) {
    // Turning the ray into the box's own frame, rather than turning the box, lets a tilted or
    // yawed box be tested against plain half sizes on each axis.
    const Quat to_local = Quat::Euler(b.pitch, b.yaw, 0).Inverse();
    const Vec3 o = to_local * (p - b.center), d = to_local * towards_sun;
    // Starting t0 at 0 drops whatever lies behind the point, so a box on the side away from the
    // sun never hides it.
    float t0 = 0, t1 = 1e9f;
    const float half[3] = {b.size.x / 2, b.size.y / 2, b.size.z / 2};
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces would divide by almost zero. It misses only if it
        // starts outside them; otherwise this axis sets no limit.
        if (std::fabs(ds[i]) < 1e-6f) {
            if (std::fabs(os[i]) > half[i])
                return false;
            continue;
        }
        // The ray is between the two faces from the smaller of these distances to the larger;
        // which is which depends on the direction's sign. With half size 6, start -12 and
        // direction 0.5, a is 12 and c is 36.
        float a = (-half[i] - os[i]) / ds[i], c = (half[i] - os[i]) / ds[i];
        t0 = std::max(t0, std::min(a, c));
        t1 = std::min(t1, std::max(a, c));
    }
    // The ray meets the box only if the stretches of all three axes overlap; merely touching it
    // counts as hidden.
    return t0 <= t1;
}

// Looks from above, ignoring height, at which side of each edge the point lies. In a convex
// outline an inside point is on the same side of them all, so either winding works; a concave
// outline would give wrong answers.
bool Inside(const std::vector<Vec3>& poly, Vec3 p) {
    bool pos = false, neg = false;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec3 a = poly[i], b = poly[(i + 1) % poly.size()];
        const float c = (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
        pos |= c > 1e-4f;
        neg |= c < -1e-4f;
    }
    return !(pos && neg);
}

// A road along Z with a raised kerb, a straight tower and a turned one beside it.
content::CityLayout Street() {
    content::CityLayout city;
    // The tests address these by index: 0 and 1 receive shadows, 2 and 3 cast them. Keep that
    // order when adding pieces. Road and kerb meet at x = 8, with tops at 0.02 and 0.15.
    city.pieces = {
        {CityPieceKind::kRoad, {0, 0.01f, 0}, {16, 0.02f, 120}, 0, 0, {0.2f, 0.2f, 0.2f, 1}},
        {CityPieceKind::kKerb, {12, 0.075f, 0}, {8, 0.15f, 120}, 0, 0, {0.5f, 0.5f, 0.5f, 1}},
        {CityPieceKind::kBuilding, {24, 10, -20}, {12, 20, 10}, 0, 0, {0.7f, 0.6f, 0.5f, 1}},
        {CityPieceKind::kBuilding, {22, 6, 25}, {8, 12, 8}, 30, 0, {0.7f, 0.6f, 0.5f, 1}},
    };
    return city;
}

TEST(CityShadowsTest, PatchesCoverExactlyTheStreetWhereTheSunIsHidden) {
    const content::CityLayout city = Street();
    // The suns range from low to steep. Under the second, a 20 m tower's shadow reaches 20 * 0.9 /
    // 0.25 = 72 m across the street; under the third only about 4.4 m, which ends on the kerb.
    for (Vec3 sun : {Vec3{0.5f, 0.7f, 0.3f}, Vec3{0.9f, 0.25f, -0.2f}, Vec3{0.2f, 0.9f, 0.4f}}) {
        sun = sun.Normalized();
        SCOPED_TRACE(testing::Message() << "sun " << sun.x << ", " << sun.y << ", " << sun.z);
        const auto patches = content::BakeCityShadows(city, sun);
        int shaded = 0;
        for (size_t r : {size_t{0}, size_t{1}}) {
            const CityPiece& street = city.pieces[r];
            const float top = street.center.y + street.size.y / 2;
            for (const auto& patch : patches)
                if (patch.receiver == r)
                    for (const Vec3& v : patch.outline) {
                        // A shadow that crosses from kerb to road must be cut into separate
                        // patches, each at its own receiver's height and within its edges. The
                        // bounds can use plain x and z because neither street piece is turned.
                        EXPECT_NEAR(v.y, top + content::kShadowLift, 1e-4f);
                        EXPECT_LE(std::fabs(v.x - street.center.x), street.size.x / 2 + 1e-3f);
                        EXPECT_LE(std::fabs(v.z - street.center.z), street.size.z / 2 + 1e-3f);
                    }
            // Half a metre in from the edges, where rounding cannot decide.
            for (float x = -street.size.x / 2 + 0.25f; x < street.size.x / 2; x += 0.5f)
                for (float z = -street.size.z / 2 + 0.25f; z < street.size.z / 2; z += 0.5f) {
                    const Vec3 p = street.center + Vec3{x, street.size.y / 2, z};
                    // Only the towers count as casters. The kerb stands 0.13 above the road and
                    // could itself throw about 0.47 m of shade under the low sun, but the expected
                    // result leaves that out.
                    const bool hidden =
                        SunHidden(p, sun, city.pieces[2]) || SunHidden(p, sun, city.pieces[3]);
                    bool covered = false;
                    for (const auto& patch : patches)
                        covered |= patch.receiver == r && Inside(patch.outline, p);
                    // Skip points on a shadow's very edge.
                    const bool near_edge =
                        hidden != (SunHidden(p + Vec3{0.1f, 0, 0}, sun, city.pieces[2]) ||
                                   SunHidden(p + Vec3{0.1f, 0, 0}, sun, city.pieces[3]) ||
                                   SunHidden(p + Vec3{0, 0, 0.1f}, sun, city.pieces[2]) ||
                                   SunHidden(p + Vec3{0, 0, 0.1f}, sun, city.pieces[3]));
                    // A lit point is skipped if either neighbour is hidden, a hidden one only if
                    // both neighbours are lit.
                    if (!near_edge) {
                        // Equality checks both ways: shade that is missing and shade that should
                        // not be there.
                        EXPECT_EQ(covered, hidden) << "at " << p.x << ", " << p.z;
                    }
                    shaded += hidden;
                }
        }
        // Without any shade, an empty bake would pass every comparison above. The count spans road
        // and kerb together, since the steep sun shades only the kerb.
        EXPECT_GT(shaded, 0) << "the fixture should put some street in shade";
    }
}

TEST(CityShadowsTest, NoShadowsFromASunAtTheHorizonOrOnPiecesAboveTheCaster) {
    content::CityLayout city = Street();
    // A level sun would make shadows endlessly long, so the bake must give no patches at all.
    EXPECT_TRUE(content::BakeCityShadows(city, Vec3{-1, 0, 0}).empty());
    // Lower the towers under the kerb's top: nothing of theirs can shade it or the road.
    for (int i : {2, 3}) city.pieces[i].size.y = 0.1f, city.pieces[i].center.y = 0.05f;
    // The lowered towers end at 0.1, above the road's top but below the kerb's, so only the kerb,
    // receiver 1, is checked.
    for (const auto& patch : content::BakeCityShadows(city, Vec3{0.5f, 0.7f, 0}.Normalized()))
        EXPECT_NE(patch.receiver, 1u);
}

// A surface whose normal is square to the sun gets no direct diffuse light from it, and one facing
// down gets none from overhead. For the sun (0.9, 0.2, 0), the direction (0.2, -0.9, 0) scaled to
// unit length would pass.
TEST(CityShadowsTest, ShadowNormalIsSquareToTheSunAndTurnedFromLampsAbove) {
    for (Vec3 sun : {Vec3{-0.5f, 0.7f, 0.3f}, Vec3{0.1f, 0.95f, 0}, Vec3{0.9f, 0.2f, 0}}) {
        const Vec3 n = content::ShadowNormal(sun.Normalized());
        EXPECT_NEAR(engine::Dot(n, sun.Normalized()), 0, 1e-4f);
        EXPECT_LT(n.y, 0);
        EXPECT_NEAR(n.Length(), 1, 1e-4f);
    }
}

// Every patch as its receiver and corners, to compare two bakes whole.
std::vector<float> Flat(const std::vector<content::ShadowPatch>& patches) {
    // The floats are compared exactly, not within a tolerance. A patch with four corners gives 14
    // values: the receiver, twelve coordinates and a closing -1.
    std::vector<float> out;
    for (const auto& p : patches) {
        out.push_back(static_cast<float>(p.receiver));
        for (const Vec3& v : p.outline) out.insert(out.end(), {v.x, v.y, v.z});
        out.push_back(-1);
    }
    return out;
}

TEST(CityShadowsTest, AKeptBakeIsReadBackAndAStaleOrDamagedOneBakedAgain) {
    test::TempFolder temp;
    const std::string folder = temp.str() + "/shadows";
    const content::CityLayout city = Street();
    const Vec3 sun = Vec3{0.5f, 0.7f, 0.3f}.Normalized();
    const auto fresh = Flat(content::BakeCityShadows(city, sun));
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(Flat(content::CachedCityShadows(city, sun, folder)), fresh);
    // Taken while the folder holds a single file; the later bakes add others, and the first entry
    // might then be a different one.
    const auto path = test::FilesIn(folder).at(0);
    const std::string good = test::ReadBytes(path);
    // Contents alone cannot show a second bake, as it would write the same bytes. A new file
    // renamed into place has another inode.
    const ino_t before = test::InodeOf(path);
    EXPECT_EQ(Flat(content::CachedCityShadows(city, sun, folder)), fresh);
    EXPECT_EQ(test::InodeOf(path), before) << "read back, not baked and written again";

    // Another sun and a moved tower are other bakes, each kept beside the first.
    const Vec3 low = Vec3{0.9f, 0.25f, -0.2f}.Normalized();
    EXPECT_EQ(Flat(content::CachedCityShadows(city, low, folder)),
              Flat(content::BakeCityShadows(city, low)));
    content::CityLayout moved = city;
    moved.pieces[2].center.x += 3;
    EXPECT_EQ(Flat(content::CachedCityShadows(moved, sun, folder)),
              Flat(content::BakeCityShadows(moved, sun)));
    EXPECT_EQ(test::FilesIn(folder).size(), 3u);

    std::string flipped = good;
    // The length stays right, so only a check of the contents can notice this change; the other
    // damaged copy is cut short.
    flipped[good.size() - 5] ^= 0x20;
    for (const std::string& damaged : {good.substr(0, 40), flipped}) {
        // The unnamed stream closes at the end of this statement, so the damaged bytes are in the
        // file before the next read.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        EXPECT_EQ(Flat(content::CachedCityShadows(city, sun, folder)), fresh);
        EXPECT_EQ(test::ReadBytes(path), good) << "the file was not replaced";
    }
}

}  // namespace
