#include "content/city_layout.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "content/layout_kit.h"

namespace content {
namespace {

using engine::Color;
using engine::Vec3;

using Random = LayoutRandom;
using namespace palette;

constexpr Color kKerb{0.62f, 0.6f, 0.57f, 1};
constexpr Color kGrass{0.25f, 0.42f, 0.22f, 1};
constexpr Color kFacades[] = {{0.72f, 0.66f, 0.58f, 1}, {0.55f, 0.6f, 0.68f, 1},
                              {0.8f, 0.78f, 0.74f, 1},  {0.6f, 0.42f, 0.36f, 1},
                              {0.42f, 0.46f, 0.5f, 1},  {0.86f, 0.82f, 0.66f, 1}};

// Buildings shoulder to shoulder with their fronts on the line from `from` to `to` (along X or
// Z), reaching at most `depth` towards `outward`: a wall of facades with no gap to ride through.
void AddFacadeRow(CityLayout& city, Random& rng, Vec3 from, Vec3 to, Vec3 outward, float depth,
                  float lowest, float highest) {
    Vec3 along = to - from;
    const float length = along.Length();
    along = along / length;
    const Vec3 span{std::fabs(along.x), 0, std::fabs(along.z)},
        reach{std::fabs(outward.x), 0, std::fabs(outward.z)};
    for (float done = 0; done < length;) {
        float width = std::min(rng.Range(16, 30), length - done);
        if (length - done - width < 8)
            width = length - done;  // no sliver at the end of the row
        const float d = rng.Range(0.7f, 1.0f) * depth, h = rng.Range(lowest, highest);
        Vec3 c = from + along * (done + width / 2) + outward * (d / 2);
        c.y = h / 2;
        city.pieces.push_back({CityPieceKind::kBuilding, c,
                               span * width + reach * d + Vec3{0, h, 0}, 0, 0,
                               kFacades[rng.Below(static_cast<int>(std::size(kFacades)))]});
        done += width;
    }
}

}  // namespace

// NOLINTNEXTLINE(readability-function-size): ground, streets, then blocks, from one grid
CityLayout BuildCityLayout(const CityLayoutSettings& s) {
    CityLayout city;
    Random rng{s.seed ? s.seed : 1};
    const float pitch = s.block_size + s.road_width;  // distance between street centres
    const float width = s.blocks_x * pitch + s.road_width;
    const float depth = s.blocks_z * pitch + s.road_width;
    city.center = {width / 2 - s.road_width / 2, 0, depth / 2 - s.road_width / 2};
    city.half_extents = {width / 2, 0, depth / 2};
    auto add = [&](CityPiece p) { city.pieces.push_back(p); };

    // Ground under everything, its top at y = 0, with a margin of grass around the streets and
    // the avenue.
    const float ground_depth = depth + s.avenue_length + 200;
    add({CityPieceKind::kGround,
         {city.center.x, -0.5f, ground_depth / 2 - s.road_width / 2 - 100},
         {width + 200, 1, ground_depth},
         0,
         0,
         kGrass});
    {
        const int avenue_block = s.blocks_x / 2;  // the avenue runs between whole blocks
        const float x = static_cast<float>(avenue_block) * pitch, z0 = depth - s.road_width / 2;
        const float zc = z0 + s.avenue_length / 2;
        add({CityPieceKind::kRoad,
             {x, 0.011f, zc},
             {s.road_width, 0.02f, s.avenue_length},
             0,
             0,
             kAsphalt,
             false});
        for (float z = z0; z < z0 + s.avenue_length; z += 6)
            add({CityPieceKind::kMarking,
                 {x, 0.026f, z + 1.5f},
                 {0.2f, 0.01f, 3},
                 0,
                 0,
                 kMarking,
                 false});
        for (float side : {-1.0f, 1.0f})
            add({CityPieceKind::kKerb,
                 {x + side * (s.road_width / 2 + s.kerb_width / 2), s.kerb_height / 2, zc},
                 {s.kerb_width, s.kerb_height, s.avenue_length},
                 0,
                 0,
                 kKerb});
        for (float z = z0 + s.lamp_spacing; z < z0 + s.avenue_length; z += s.lamp_spacing * 2)
            for (float side : {-1.0f, 1.0f}) {
                float lx = x + side * (s.road_width / 2 + 1.0f);
                AddLamp(city.pieces, {lx, 0, z}, {-side, 0, 0});
            }
    }

    // Streets along X at every z line and along Z at every x line; a thin asphalt layer on the
    // ground.
    for (int i = 0; i <= s.blocks_z; ++i) {
        float z = i * pitch;
        add({CityPieceKind::kRoad,
             {city.center.x, 0.01f, z},
             {width, 0.02f, s.road_width},
             0,
             0,
             kAsphalt,
             false});
        for (float x = 0; x < width - s.road_width; x += 6)
            add({CityPieceKind::kMarking,
                 {x + 1.5f, 0.025f, z},
                 {3, 0.01f, 0.2f},
                 0,
                 0,
                 kMarking,
                 false});
    }
    for (int i = 0; i <= s.blocks_x; ++i) {
        float x = i * pitch;
        add({CityPieceKind::kRoad,
             {x, 0.011f, city.center.z},
             {s.road_width, 0.02f, depth},
             0,
             0,
             kAsphalt,
             false});
        for (float z = 0; z < depth - s.road_width; z += 6)
            add({CityPieceKind::kMarking,
                 {x, 0.026f, z + 1.5f},
                 {0.2f, 0.01f, 3},
                 0,
                 0,
                 kMarking,
                 false});
    }

    // Blocks: a kerb ring, then buildings set back from it.
    for (int bx = 0; bx < s.blocks_x; ++bx)
        for (int bz = 0; bz < s.blocks_z; ++bz) {
            float cx = bx * pitch + pitch / 2, cz = bz * pitch + pitch / 2;
            float half = s.block_size / 2;
            float kh = s.kerb_height, kw = s.kerb_width;
            add({CityPieceKind::kKerb,
                 {cx, kh / 2, cz - half + kw / 2},
                 {s.block_size, kh, kw},
                 0,
                 0,
                 kKerb});
            add({CityPieceKind::kKerb,
                 {cx, kh / 2, cz + half - kw / 2},
                 {s.block_size, kh, kw},
                 0,
                 0,
                 kKerb});
            add({CityPieceKind::kKerb,
                 {cx - half + kw / 2, kh / 2, cz},
                 {kw, kh, s.block_size - 2 * kw},
                 0,
                 0,
                 kKerb});
            add({CityPieceKind::kKerb,
                 {cx + half - kw / 2, kh / 2, cz},
                 {kw, kh, s.block_size - 2 * kw},
                 0,
                 0,
                 kKerb});
            // Pavement top inside the kerb.
            add({CityPieceKind::kKerb,
                 {cx, kh / 2, cz},
                 {s.block_size - 2 * kw, kh, s.block_size - 2 * kw},
                 0,
                 0,
                 {0.5f, 0.5f, 0.48f, 1}});
            // Two to four buildings per block on a 2 × 2 grid of lots.
            float lot = (s.block_size - 8) / 2;
            for (int lx = 0; lx < 2; ++lx)
                for (int lz = 0; lz < 2; ++lz) {
                    if (rng.Next() < 0.2f)
                        continue;  // an open lot now and then
                    float w = rng.Range(0.6f, 0.95f) * lot, d = rng.Range(0.6f, 0.95f) * lot;
                    float h = rng.Range(8, 55);
                    float x = cx - lot / 2 + lx * lot, z = cz - lot / 2 + lz * lot;
                    add({CityPieceKind::kBuilding,
                         {x, kh + h / 2, z},
                         {w, h, d},
                         0,
                         0,
                         kFacades[rng.Below(static_cast<int>(std::size(kFacades)))]});
                }
        }

    // Lamps along both sides of the streets that run along Z.
    for (int i = 0; i <= s.blocks_x; ++i)
        for (float z = s.lamp_spacing / 2; z < depth - s.road_width; z += s.lamp_spacing)
            for (float side : {-1.0f, 1.0f}) {
                float x = i * pitch + side * (s.road_width / 2 + 1.0f);
                if (x < 0 || x > width - s.road_width)
                    continue;
                AddLamp(city.pieces, {x, 0, z}, {-side, 0, 0});
            }

    // The rider starts on the middle street along Z, in its first segment, facing +Z.
    const int spawn_line = s.blocks_x / 2;
    city.spawn_point = {spawn_line * pitch, 0.6f, pitch / 4};

    // Ramps in the middle of street segments, each a tilted slab; every other one has a landing.
    for (int r = 0; r < s.ramps; ++r) {
        bool along_z = r % 2 == 0;
        int line = rng.Below(along_z ? s.blocks_x + 1 : s.blocks_z + 1);
        int segment = rng.Below(along_z ? s.blocks_z : s.blocks_x);
        // Keep the start clear, but put the first ramp ahead of the rider to find.
        if (along_z && line == spawn_line && segment == 0)
            segment = 1;
        if (r == 0) {
            line = spawn_line;
            segment = 1;
        }
        float along = segment * pitch + pitch / 2;
        float across = line * pitch;
        float rise = r % 3 == 0 ? 2.2f : 1.2f, length = rise * 5;
        Vec3 c = along_z ? Vec3{across, 0, along} : Vec3{along, 0, across};
        float yaw = along_z ? 0.0f : 90.0f;
        // A wedge on the road, rising towards travel; every other one has a landing behind a gap
        // of three times its rise, which a rider clears from about 60 (a race's first ramp comes
        // soon after a corner or a standing start).
        add({CityPieceKind::kRamp, c, {6, rise, length}, yaw, 0, kRamp});
        if (r % 2 == 1) {
            const float gap = 3 * rise;
            Vec3 landing = c + (along_z ? Vec3{0, 0, length + gap} : Vec3{length + gap, 0, 0});
            add({CityPieceKind::kRamp, landing, {6, rise, length}, yaw + 180, 0, kRamp});
        }
    }

    // Closing the riding area, from its own generator so the district above stays as it was: a
    // raised pavement round the outer streets and rows of buildings behind it, a corridor of
    // buildings behind grass verges along the avenue, and a barrier and buildings across its end.
    {
        Random edge{(s.seed ? s.seed : 1) * 31u + 5u};
        const float road_edge = s.road_width / 2, kh = s.kerb_height, p = s.edge_pavement,
                    d = s.edge_depth;
        // The fronts of the buildings round the district, and the avenue's middle.
        const float x0 = -road_edge - p, x1 = width - road_edge + p, z0 = -road_edge - p,
                    z1 = depth - road_edge + p;
        const int avenue_block = s.blocks_x / 2;  // the avenue runs between whole blocks
        const float ax = static_cast<float>(avenue_block) * pitch;
        const float kerb_out = road_edge + s.kerb_width;
        const float west = ax - road_edge - s.avenue_verge, east = ax + road_edge + s.avenue_verge;
        const float end = depth - road_edge + s.avenue_length;  // where the avenue's road stops
        const float barrier_depth = 3;
        const Color pavement{0.5f, 0.5f, 0.48f, 1};
        auto slab = [&](float xa, float xb, float za, float zb) {
            add({CityPieceKind::kKerb,
                 {(xa + xb) / 2, kh / 2, (za + zb) / 2},
                 {xb - xa, kh, zb - za},
                 0,
                 0,
                 pavement});
        };
        // The tunnel street runs on through the west pavement and the buildings behind it.
        const bool tunnel = s.tunnel_street >= 0 && s.tunnel_street <= s.blocks_z;
        const float tz = static_cast<float>(s.tunnel_street) * pitch, bore = road_edge + 2;
        slab(x0, x1, z0, -road_edge);
        slab(x0, ax - kerb_out, depth - road_edge, z1);
        slab(ax + kerb_out, x1, depth - road_edge, z1);
        if (tunnel) {
            slab(x0, -road_edge, -road_edge, tz - road_edge);
            slab(x0, -road_edge, tz + road_edge, depth - road_edge);
        } else {
            slab(x0, -road_edge, -road_edge, depth - road_edge);
        }
        slab(width - road_edge, x1, -road_edge, depth - road_edge);
        slab(ax - kerb_out - 4, ax - kerb_out, z1, end);
        slab(ax + kerb_out, ax + kerb_out + 4, z1, end);

        AddFacadeRow(city, edge, {x0 - d, 0, z0}, {x1 + d, 0, z0}, {0, 0, -1}, d, 12, 50);
        // The west row leaves a bore for the tunnel, which walls and roofs it.
        const size_t west_row = city.pieces.size();
        AddFacadeRow(city, edge, {x0, 0, z0}, {x0, 0, z1}, {-1, 0, 0}, d, 12, 50);
        if (tunnel) {
            // The buildings in the bore's way go, and narrower ones from a generator of their own
            // fill up to its walls; the rest of the edge stays as it was.
            float gap_lo = tz - bore, gap_hi = tz + bore;
            auto in_bore = [&](const CityPiece& p) {
                return p.center.z - p.size.z / 2 < tz + bore &&
                       p.center.z + p.size.z / 2 > tz - bore;
            };
            for (size_t i = west_row; i < city.pieces.size(); ++i)
                if (in_bore(city.pieces[i])) {
                    gap_lo = std::min(gap_lo, city.pieces[i].center.z - city.pieces[i].size.z / 2);
                    gap_hi = std::max(gap_hi, city.pieces[i].center.z + city.pieces[i].size.z / 2);
                }
            city.pieces.erase(std::remove_if(city.pieces.begin() + static_cast<long>(west_row),
                                             city.pieces.end(), in_bore),
                              city.pieces.end());
            Random fill{(s.seed ? s.seed : 1) * 53u + 11u};
            if (tz - bore - gap_lo > 1)
                AddFacadeRow(city, fill, {x0, 0, gap_lo}, {x0, 0, tz - bore}, {-1, 0, 0}, d, 12,
                             50);
            if (gap_hi - tz - bore > 1)
                AddFacadeRow(city, fill, {x0, 0, tz + bore}, {x0, 0, gap_hi}, {-1, 0, 0}, d, 12,
                             50);
            city.tunnel_mouth = Vec3{x0, 0, tz};
            // The far towers keep out of the tunnel's way west.
            city.skyline_clear.push_back({{x0 - 200, 0, tz - bore - 4}, {x0, 0, tz + bore + 4}});
        }
        AddFacadeRow(city, edge, {x1, 0, z0}, {x1, 0, z1}, {1, 0, 0}, d, 12, 50);
        AddFacadeRow(city, edge, {x0 - d, 0, z1}, {west, 0, z1}, {0, 0, 1}, d, 12, 50);
        AddFacadeRow(city, edge, {east, 0, z1}, {x1 + d, 0, z1}, {0, 0, 1}, d, 12, 50);
        AddFacadeRow(city, edge, {west, 0, z1}, {west, 0, end + barrier_depth}, {-1, 0, 0}, d, 8,
                     36);
        AddFacadeRow(city, edge, {east, 0, z1}, {east, 0, end + barrier_depth}, {1, 0, 0}, d, 8,
                     36);
        AddFacadeRow(city, edge, {west - d, 0, end + barrier_depth},
                     {east + d, 0, end + barrier_depth}, {0, 0, 1}, d, 20, 45);
        // Red and white blocks, `barrier_depth` deep, with their backs on the line from `from`
        // to `to` and reaching towards `inward`.
        auto barrier = [&](Vec3 from, Vec3 to, Vec3 inward) {
            const float block = 4, length = Distance(from, to);
            const Vec3 along = (to - from) / length;
            const Vec3 size = Vec3{std::fabs(along.x), 0, std::fabs(along.z)} * block +
                              Vec3{std::fabs(inward.x), 0, std::fabs(inward.z)} * barrier_depth +
                              Vec3{0, 1.4f, 0};
            for (int i = 0; i * block < length - 0.01f; ++i) {
                Vec3 c = from + along * ((i + 0.5f) * block) + inward * (barrier_depth / 2);
                c.y = 0.7f;
                add({CityPieceKind::kBarrier, c, size, 0, 0, i % 2 ? kBarrierWhite : kBarrierRed});
            }
        };
        // Across the end of the avenue, verge to verge, and across the end of every street that
        // meets the buildings round the district, where a rider arrives head-on.
        barrier({west, 0, end + barrier_depth}, {east, 0, end + barrier_depth}, {0, 0, -1});
        for (int i = 0; i <= s.blocks_z; ++i) {
            const float z = i * pitch;
            if (!tunnel || i != s.tunnel_street)
                barrier({x0, 0, z - road_edge}, {x0, 0, z + road_edge}, {1, 0, 0});
            barrier({x1, 0, z - road_edge}, {x1, 0, z + road_edge}, {-1, 0, 0});
        }
        for (int i = 0; i <= s.blocks_x; ++i) {
            const float x = i * pitch;
            barrier({x - road_edge, 0, z0}, {x + road_edge, 0, z0}, {0, 0, 1});
            if (i != s.blocks_x / 2)
                barrier({x - road_edge, 0, z1}, {x + road_edge, 0, z1}, {0, 0, -1});
        }
    }

    return city;
}

}  // namespace content
