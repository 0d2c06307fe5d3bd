/*
 * Draws a plan of the riding city as a picture. DrawCityMap builds both areas in a world of its
 * own, runs one frame so that the route networks bake, measures the pieces and then paints layer
 * upon layer on a Canvas, with a Writer for the words. World positions become pixels through
 * CityMap::Pixel, so the map's scale, left and top are set before anything is drawn. Later marks
 * cover earlier ones, which makes the order of the drawing steps part of the result. WriteCityMap
 * saves the picture as a PNG.
 */
#include "app/city_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ai/zel_mesh.h"
#include "content/city_builder.h"
#include "content/city_layout.h"
#include "content/level_layout.h"
#include "content/quarry_layout.h"
#include "content/route_network_builder.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/core/log.h"
#include "engine/core/png.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "engine/ui/font.h"
#include "races/game_modes.h"

namespace app {
namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;
using namespace map_colors;  // NOLINT(google-build-using-namespace): the map's own palette

// Pixels per metre, and the picture's border and legend column, pixels.
constexpr float kScale = 1.6f;
// In pixels, not metres: at 1.6 pixels per metre, 40 is a margin of 25 m round the city.
constexpr float kBorder = 40;
constexpr int kLegendWidth = 420;

// An RGBA picture drawn with plain coverage tests, blended by each colour's alpha.
class Canvas {
public:
    // Pixels are kept row by row from the top. The width is widened before the multiplication so
    // that a large picture does not overflow an int.
    Canvas(int w, int h, Color fill) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}
    int width() const { return w_; }
    int height() const { return h_; }
    Color At(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }

    // Pixels outside the picture are dropped, so shapes may hang over its edge. Alpha and coverage
    // multiply: 0.5 and 0.5 move each channel a quarter of the way to the new colour. The result
    // is always opaque.
    void Blend(int x, int y, Color c, float coverage = 1) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_)
            return;
        Color& d = px_[static_cast<size_t>(y) * w_ + x];
        const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
        d = {d.r + (c.r - d.r) * a, d.g + (c.g - d.g) * a, d.b + (c.b - d.b) * a, 1};
    }
    // A convex polygon, corners in either winding.
    void Polygon(const std::vector<Vec2>& p, Color c) {
        // The box starts inside out, so the first corner sets all four sides.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (Vec2 v : p) {
            x0 = std::min(x0, v.x), y0 = std::min(y0, v.y);
            x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        }
        // The box is cut to the picture before the loops, so a polygon far larger than the canvas
        // costs no more than the canvas itself. A pixel is painted when its centre, half a pixel
        // in, lies inside.
        for (int y = std::max(0, static_cast<int>(y0)); y <= std::min(h_ - 1, static_cast<int>(y1));
             ++y)
            for (int x = std::max(0, static_cast<int>(x0));
                 x <= std::min(w_ - 1, static_cast<int>(x1)); ++x)
                if (Inside(p, {x + 0.5f, y + 0.5f}))
                    Blend(x, y, c);
    }
    // Drawn as a four-cornered polygon with flat ends, half the width to either side of the line
    // from a to b.
    void Line(Vec2 a, Vec2 b, float width, Color c) {
        const Vec2 d{b.x - a.x, b.y - a.y};
        const float len = std::hypot(d.x, d.y);
        // A line this short has no usable direction, and dividing by its length would blow up, so
        // a dot of the same width stands in.
        if (len < 1e-3f)
            return Disc(a, width / 2, c);
        // The direction turned a quarter and scaled to half the width. From (0, 0) to (10, 0) with
        // width 4 it is (0, 2), so the band runs from y = -2 to y = 2.
        const Vec2 n{-d.y / len * width / 2, d.x / len * width / 2};
        Polygon({{a.x + n.x, a.y + n.y},
                 {b.x + n.x, b.y + n.y},
                 {b.x - n.x, b.y - n.y},
                 {a.x - n.x, a.y - n.y}},
                c);
    }
    // The loops are not cut to the picture; Blend drops what falls outside.
    void Disc(Vec2 centre, float radius, Color c) {
        for (int y = static_cast<int>(centre.y - radius); y <= centre.y + radius; ++y)
            for (int x = static_cast<int>(centre.x - radius); x <= centre.x + radius; ++x)
                if (std::hypot(x + 0.5f - centre.x, y + 0.5f - centre.y) <= radius)
                    Blend(x, y, c);
    }
    // Four bytes a pixel with alpha at full. Values are clamped before scaling, since a colour
    // beyond 1 would not fit a byte; 0.5 becomes 127.5 and rounds to 128.
    engine::Texture ToTexture() const {
        std::vector<uint8_t> rgba;
        rgba.reserve(px_.size() * 4);
        for (const Color& c : px_)
            for (float v : {c.r, c.g, c.b, 1.0f})
                rgba.push_back(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)));
        engine::Texture t(w_, h_);
        t.SetPixels(std::move(rgba));
        return t;
    }

private:
    // The cross product tells on which side of an edge the point lies. Inside a convex polygon no
    // two edges disagree, whichever way the corners run; a point on an edge gives 0 and counts as
    // inside. A polygon with a dent would be judged wrongly.
    static bool Inside(const std::vector<Vec2>& p, Vec2 q) {
        bool pos = false, neg = false;
        for (size_t i = 0; i < p.size(); ++i) {
            const Vec2 a = p[i], b = p[(i + 1) % p.size()];
            const float cross = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
            pos = pos || cross > 0;
            neg = neg || cross < 0;
        }
        return !(pos && neg);
    }
    int w_, h_;
    std::vector<Color> px_;
};

// Text from the system's font; without one the map goes on without words.
class Writer {
public:
    // Holds a reference to the canvas, which must therefore outlive the writer.
    explicit Writer(Canvas& canvas) : canvas_(canvas) {
        std::string error;
        font_ = engine::ui::Font::LoadDefault(&error);
        if (!font_)
            engine::Log::Error("The map has no labels: " + error);
    }
    // `text` with its baseline's left end at `pen`; returns the width drawn, pixels.
    float Write(Vec2 pen, const std::string& text, int size, Color c) {
        if (!font_)
            return 0;
        const float start = pen.x;
        // DecodeUtf8 moves `i` past the character it reads, which is why the loop has no step of
        // its own.
        for (size_t i = 0; i < text.size();) {
            const char32_t code = engine::ui::DecodeUtf8(text, i);
            const auto& g = font_->GetGlyph(code, size);
            // A glyph with nothing to draw, such as a space, still moves the pen on below.
            if (!g.empty && g.texture)
                Glyph(g, pen, c);
            pen.x += g.advance;
        }
        return pen.x - start;
    }
    // With a dark halo, readable over streets and grass alike.
    void Label(Vec2 pen, const std::string& text, int size, Color c) {
        // Four dark copies, each a pixel off, go down first; the coloured text must come last or
        // they would cover it.
        for (Vec2 o : {Vec2{-1, 0}, Vec2{1, 0}, Vec2{0, -1}, Vec2{0, 1}})
            Write({pen.x + o.x, pen.y + o.y}, text, size, {0, 0, 0, 0.85f});
        Write(pen, text, size, c);
    }

private:
    // Copies the glyph from the atlas one texel to a pixel, without scaling. u0 and v0 are
    // fractions of the atlas and are multiplied by its size; the texel's alpha is the coverage
    // given to Blend.
    void Glyph(const engine::ui::Font::Glyph& g, Vec2 pen, Color c) {
        const engine::Texture& atlas = *g.texture;
        const int w = static_cast<int>(std::lround(g.x1 - g.x0));
        const int h = static_cast<int>(std::lround(g.y1 - g.y0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int u = static_cast<int>(g.u0 * atlas.width()) + x;
                const int v = static_cast<int>(g.v0 * atlas.height()) + y;
                if (u < atlas.width() && v < atlas.height())
                    canvas_.Blend(static_cast<int>(pen.x + g.x0) + x,
                                  static_cast<int>(pen.y + g.y0) + y, c, atlas.GetPixel(u, v).a);
            }
    }
    Canvas& canvas_;
    std::shared_ptr<engine::ui::Font> font_;
};

// Any mode other than the two named counts as an AI race. ModeLetter splits the modes the same
// way, and the legend pairs these colours with those letters, so the three have to change
// together.
Color ModeColor(int level) {
    switch (races::ModeOfLevel(level)) {
        case races::gameModes::parkour:
            return kParkour;
        case races::gameModes::checkpoint:
            return kCheckpointRace;
        default:
            return kAIRace;
    }
}

std::string ModeLetter(int level) {
    switch (races::ModeOfLevel(level)) {
        case races::gameModes::parkour:
            return "P";
        case races::gameModes::checkpoint:
            return "C";
        default:
            return "A";
    }
}

// The four ground corners of a piece's footprint.
std::vector<Vec3> Footprint(const content::CityPiece& p) {
    // Only the yaw is applied, as the map looks straight down.
    const engine::Quat turn = engine::Quat::Euler(0, p.yaw, 0);
    std::vector<Vec3> out;
    // The corners go round the rectangle in turn; in another order the outline would cross itself
    // and Polygon could not fill it. A piece 10 by 20 with no yaw gives corners 5 to either side
    // in x and 10 in z.
    for (Vec2 s : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}})
        out.push_back(p.center + turn * Vec3{s.x * p.size.x / 2, 0, s.y * p.size.z / 2});
    return out;
}

// `network` stays null until the network has been built, and points at an object this struct does
// not own.
struct Area {
    std::string name;
    content::CityLayout layout;
    ai::ZelMesh* network = nullptr;
};

}  // namespace

// NOLINTNEXTLINE(readability-function-size): the map's layers, drawn bottom to top
CityMap DrawCityMap() {
    // One set of settings serves both the city and the levels, so the courses lie on the streets
    // they were laid out for.
    const content::CityLayoutSettings settings;
    engine::World world;
    // Physics is provided before the areas are built, because the networks' bake casts rays
    // against their colliders.
    world.Provide<engine::PhysicsWorld>(engine::CreateBulletPhysics(world));
    const content::CityLayout district = content::BuildCityLayout(settings);
    // The quarry's layout holds its copy of the tunnel.
    std::vector<Area> areas{
        {"District", district},
        {"Quarry", content::BuildQuarryLayout(content::QuarryFrameOf(district))}};
    {
        // The braces end the batch before the frame below runs, so the networks meet a finished
        // world.
        engine::World::BuildBatch batch(world);
        for (Area& a : areas) {
            content::BuildCity(world, a.layout, content::TimeOfDay::kDay, a.name);
            a.network = &content::BuildRouteNetwork(world, a.name, a.layout);
        }
    }
    world.Frame(1.0f / 60);  // the networks bake at their first frame
    const std::vector<content::LevelLayout> levels = content::BuildLevelLayouts(settings);

    // Everything but the ground, which runs far past the city.
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    for (const Area& a : areas)
        for (const content::CityPiece& p : a.layout.pieces)
            if (p.kind != content::CityPieceKind::kGround)
                for (Vec3 c : Footprint(p)) {
                    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
                    z0 = std::min(z0, c.z), z1 = std::max(z1, c.z);
                }
    CityMap map;
    map.scale = kScale;
    // Left and top are the world position of the picture's upper left corner. The border is in
    // pixels, so it is divided by the scale: pieces starting at x = -100 put `left` at -125. The
    // top comes from the largest z, since z grows upwards on the map.
    map.left = x0 - kBorder / kScale;
    map.top = z1 + kBorder / kScale;
    // Pieces spanning 500 m give 800 pixels and two borders of 40, so 880 in all.
    const int map_w = static_cast<int>((x1 - x0) * kScale + 2 * kBorder);
    const int h = static_cast<int>((z1 - z0) * kScale + 2 * kBorder);
    Canvas canvas(map_w + kLegendWidth, h, kBackground);
    Writer writer(canvas);
    auto px = [&](Vec3 p) { return map.Pixel(p); };
    auto footprint = [&](const content::CityPiece& p) {
        std::vector<Vec2> out;
        for (Vec3 c : Footprint(p)) out.push_back(px(c));
        return out;
    };

    using Kind = content::CityPieceKind;
    for (const Area& a : areas) {
        // The order of this list is the order of painting: within an area all roads lie under all
        // kerbs, and so on. The second area is painted whole over the first.
        for (Kind kind : {Kind::kRoad, Kind::kKerb, Kind::kBuilding, Kind::kRamp, Kind::kBarrier})
            for (const content::CityPiece& p : a.layout.pieces) {
                if (p.kind != kind)
                    continue;
                // Barrier is the last branch without a test, so a kind added to the list above
                // needs its own colour here too.
                const Color c = kind == Kind::kRoad       ? kStreet
                                : kind == Kind::kKerb     ? kKerb
                                : kind == Kind::kBuilding ? kBuildingEdge
                                : kind == Kind::kRamp     ? kRampColor
                                                          : kBarrier;
                canvas.Polygon(footprint(p), c);
                if (kind == Kind::kBuilding) {  // a lighter roof inside a dark edge
                    // Taking 2.5 m off each side length leaves a dark edge of 1.25 m, or 2 pixels,
                    // all round. The clamp at 0 keeps a building narrower than that from getting a
                    // mirrored roof of negative size.
                    content::CityPiece roof = p;
                    roof.size.x = std::max(0.0f, p.size.x - 2.5f);
                    roof.size.z = std::max(0.0f, p.size.z - 2.5f);
                    canvas.Polygon(footprint(roof), kBuilding);
                }
            }
    }
    // Every level's course, faintly, under the network: a line from its start through its
    // checkpoints.
    for (const content::LevelLayout& l : levels) {
        Color faint = ModeColor(l.level);
        faint.a = 0.45f;
        // Each leg starts where the last one ended: start to first checkpoint, first to second. A
        // level without checkpoints draws no line.
        Vec3 from = l.start;
        for (const Vec3& cp : l.checkpoints) {
            canvas.Line(px(from), px(cp), 2.5f, faint);
            from = cp;
        }
    }
    // The route networks: who sees whom, the baked routes over them, then the way points.
    for (const Area& a : areas) {
        const auto& agents = a.network->allAgents;
        // Sight is drawn from each agent's own list, so two agents that list each other get their
        // line twice.
        for (const auto& agent : agents)
            for (const auto& n : agent.neighbours)
                canvas.Line(px(agent.me->transform().position()), px(n->transform().position()),
                            1.5f, kSight);
        // Index 1 is the first node with one before it; routes of fewer than two nodes draw
        // nothing.
        if (a.network->mmBD)
            for (const auto& route : a.network->mmBD->allRoutes)
                for (size_t i = 1; i < route.nodes.size(); ++i)
                    canvas.Line(px(route.nodes[i - 1].me->transform().position()),
                                px(route.nodes[i].me->transform().position()), 4, kBakedRoute);
        for (const auto& agent : agents) {
            const Vec2 p = px(agent.me->transform().position());
            // The black disc goes down first and shows as a rim 1.5 pixels wide.
            canvas.Disc(p, 5, {0, 0, 0, 1});
            canvas.Disc(p, 3.5f, kWayPoint);
        }
    }
    // Over it, each level's checkpoints, its finish a square, its start an arrow along its
    // heading with its mode letter and shown number.
    for (const content::LevelLayout& l : levels) {
        const Color c = ModeColor(l.level);
        for (const Vec3& cp : l.checkpoints) canvas.Disc(px(cp), 2.5f, c);
        // The last checkpoint is the finish, and back() needs at least one. The black square of 12
        // pixels under the coloured one of 8 leaves a rim of 2.
        if (!l.checkpoints.empty()) {
            const Vec2 f = px(l.checkpoints.back());
            canvas.Polygon(
                {{f.x - 6, f.y - 6}, {f.x + 6, f.y - 6}, {f.x + 6, f.y + 6}, {f.x - 6, f.y + 6}},
                {0, 0, 0, 1});
            canvas.Polygon(
                {{f.x - 4, f.y - 4}, {f.x + 4, f.y - 4}, {f.x + 4, f.y + 4}, {f.x - 4, f.y + 4}},
                c);
        }
        const engine::Quat turn = engine::Quat::Euler(0, l.yaw, 0);
        // In metres, so the arrow scales with the map. With no yaw the tip is 9 m ahead of the
        // start in z, and the two tail corners are 5.4 m behind it and 4.5 m to either side.
        const Vec3 ahead = turn * Vec3{0, 0, 9}, side = turn * Vec3{4.5f, 0, 0};
        canvas.Polygon({px(l.start + ahead), px(l.start + side - ahead * 0.6f),
                        px(l.start - side - ahead * 0.6f)},
                       c);
        writer.Label(px(l.start) + Vec2{8, 12},
                     ModeLetter(l.level) + std::to_string(races::ShownLevelNumber(l.level)), 14, c);
    }
    // Names the two ends of the baked routes as the legend does. The check on the size lets a
    // smaller network go without: one of seven agents gets only the label for 6.
    for (const Area& a : areas)
        for (size_t i : {size_t{6}, size_t{7}})
            if (i < a.network->allAgents.size())
                writer.Label(px(a.network->allAgents[i].me->transform().position()) + Vec2{7, 24},
                             "agent " + std::to_string(i), 14, kBakedRoute);
    // The rider starts in the district; the quarry is reached through the tunnel.
    {
        // Relies on the district being first in `areas`.
        const Vec2 s = px(areas.front().layout.spawn_point);
        canvas.Disc(s, 11, {1, 1, 1, 1});
        canvas.Disc(s, 8, kSpawn);
        writer.Label(s + Vec2{14, 6}, "SPAWN", 18, kInk);
    }

    // The legend column: what each mark means, and a 100 m scale bar.
    canvas.Polygon({{static_cast<float>(map_w), 0},
                    {static_cast<float>(canvas.width()), 0},
                    {static_cast<float>(canvas.width()), static_cast<float>(h)},
                    {static_cast<float>(map_w), static_cast<float>(h)}},
                   kPanel);
    const float lx = map_w + 24.0f;
    // The baseline of the next legend entry; each block below moves it down by its own height, so
    // a new entry pushes the rest along.
    float ly = 50;
    writer.Write({lx, ly}, "Wheelie: the riding city", 24, kInk);
    ly += 30;
    writer.Write({lx, ly}, "seen from above, +Z up, +X right", 15, {0.8f, 0.8f, 0.8f, 1});
    ly += 40;
    struct Key {
        Color color;
        const char* text;
        int mark;  // 0 box, 1 disc, 2 line
    };
    // The same colour constants as the drawing above use, so a change of palette reaches the map
    // and its legend together.
    const Key keys[] = {{kStreet, "street", 0},
                        {kKerb, "kerb", 0},
                        {kBuilding, "building", 0},
                        {kRampColor, "ramp", 0},
                        {kBarrier, "barrier", 0},
                        {kWayPoint, "route-network way point", 1},
                        {kSight, "way points that see each other", 2},
                        {kBakedRoute, "baked route, agent 6 to agent 7", 2},
                        {kParkour, "parkour course (P), start arrow", 2},
                        {kCheckpointRace, "checkpoint race (C)", 2},
                        {kAIRace, "AI race (A)", 2},
                        {kSpawn, "rider's spawn", 1}};
    for (const Key& k : keys) {
        // The mark is centred 6 pixels above the baseline, level with the middle of the text. Line
        // marks are drawn at full alpha, so colours that are faint on the map can still be read
        // here.
        const Vec2 m{lx + 14, ly - 6};
        if (k.mark == 0)
            canvas.Polygon({{m.x - 10, m.y - 8},
                            {m.x + 10, m.y - 8},
                            {m.x + 10, m.y + 8},
                            {m.x - 10, m.y + 8}},
                           k.color);
        else if (k.mark == 1)
            canvas.Disc(m, 7, k.color);
        else
            canvas.Line({m.x - 12, m.y}, {m.x + 12, m.y}, 4, {k.color.r, k.color.g, k.color.b, 1});
        writer.Write({lx + 40, ly}, k.text, 16, kInk);
        ly += 30;
    }
    ly += 20;
    for (const Area& a : areas) {
        // An area whose network has no bake data is listed with 0 routes.
        const size_t routes = a.network->mmBD ? a.network->mmBD->allRoutes.size() : 0;
        writer.Write({lx, ly},
                     a.name + ": " + std::to_string(a.network->allAgents.size()) + " way points, " +
                         std::to_string(routes) + " baked routes",
                     16, kInk);
        ly += 28;
    }
    writer.Write({lx, ly}, std::to_string(levels.size()) + " levels", 16, kInk);
    ly += 44;
    // At 1.6 pixels per metre the bar is 160 pixels long; taken from kScale, it stays true if the
    // scale changes.
    const float bar = 100 * kScale;
    canvas.Line({lx, ly}, {lx + bar, ly}, 5, kInk);
    for (float t : {0.0f, bar}) canvas.Line({lx + t, ly - 8}, {lx + t, ly + 8}, 3, kInk);
    writer.Write({lx + bar + 12, ly + 6}, "100 m", 16, kInk);

    // The picture is copied out of the canvas, so the result does not depend on the world or the
    // networks, which end with this function.
    map.image = canvas.ToTexture();
    return map;
}

// Returns 0 when the picture was written and 1 when it could not be, in the manner of a program's
// exit code.
int WriteCityMap(const std::string& path) {
    const CityMap map = DrawCityMap();
    if (!engine::WritePng(map.image, path))
        return 1;
    std::printf("City map written to %s (%dx%d)\n", path.c_str(), map.image.width(),
                map.image.height());
    return 0;
}

}  // namespace app
