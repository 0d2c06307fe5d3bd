/*
 * Assembles a bike from tinted, turned UI rectangles under one root object, with wheel and helmet
 * textures computed pixel by pixel. The shapes are the same for each bike; only the paint, accent
 * and seat colours come from its look. The caller gets pointers to the root and both wheels and
 * does the animating itself.
 */
#include "content/bike_poster.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "content/bike_looks.h"
#include "engine/game_object.h"
#include "engine/texture.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace content {
namespace {

using engine::Color;
using engine::Vec2;
using engine::ui::RectPlacement;

constexpr int kTextureSize = 128;

// Coverage of a pixel by the ring between two radii, with a one-pixel soft edge.
float Ring(float r, float inner, float outer) {
    // Halfway on a radius gives 0.5: for radii 46 and 63, r = 46 yields 0.5 and r = 50 yields 1.
    // An inner radius of -1 fills the centre, making a disc.
    return std::clamp(std::min(r - inner, outer - r) + 0.5f, 0.0f, 1.0f);
}

// Blends by `a` alone, ignoring the alpha of `over`; the larger alpha is kept, so a soft edge over
// an opaque pixel stays opaque.
Color Over(Color under, Color over, float a) {
    return {under.r + (over.r - under.r) * a, under.g + (over.g - under.g) * a,
            under.b + (over.b - under.b) * a, std::max(under.a, a)};
}

// Tyre, rim, five spokes and a hub: the spokes are what shows the wheel turning.
std::shared_ptr<engine::Texture> WheelTexture(Color rim) {
    auto t = std::make_shared<engine::Texture>(kTextureSize, kTextureSize, Color::Clear());
    const float c = kTextureSize / 2.0f;
    const Color tyre{0.07f, 0.07f, 0.08f, 1};
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x) {
            // Measured from pixel centres: columns 63 and 64 lie at -0.5 and +0.5, which keeps the
            // wheel symmetric.
            float dx = x + 0.5f - c, dy = y + 0.5f - c;
            float r = std::sqrt(dx * dx + dy * dy);
            Color p = Color::Clear();
            p = Over(p, tyre, Ring(r, 46, 63));
            // Overlaps the tyre by one pixel, so the two soft edges leave no gap.
            p = Over(p, rim, Ring(r, 40, 47));
            float angle = std::atan2(dy, dx);
            for (int s = 0; s < 5; ++s) {
                float a = angle - s * 2 * 3.14159265f / 5;
                // Distance from the spoke's centre line, solid up to 2 pixels and gone at 3. That
                // line runs both ways through the hub, so the cosine test keeps one half; without
                // it five spokes would become ten.
                float across = std::abs(r * std::sin(a));
                if (r < 42 && std::cos(a) > 0)
                    p = Over(p, rim, std::clamp(3.0f - across, 0.0f, 1.0f));
            }
            p = Over(p, rim, Ring(r, -1, 9));
            t->SetPixel(x, y, p);
        }
    return t;
}

std::shared_ptr<engine::Texture> DiscTexture() {
    auto t = std::make_shared<engine::Texture>(kTextureSize, kTextureSize, Color::Clear());
    const float c = kTextureSize / 2.0f;
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x) {
            float dx = x + 0.5f - c, dy = y + 0.5f - c;
            t->SetPixel(x, y, {1, 1, 1, Ring(std::sqrt(dx * dx + dy * dy), -1, 63)});
        }
    return t;
}

engine::ui::Image& Part(engine::GameObject& parent, const char* name, Vec2 at, Vec2 size,
                        Color color, float turn = 0) {
    auto& image =
        engine::ui::CreateImage(parent, name, RectPlacement::At({0.5f, 0.5f}, at, size), color);
    // Keeps the picture from catching pointer input.
    image.raycast_target = false;
    image.transform().SetLocalEulerAngles({0, 0, turn});
    return image;
}

}  // namespace

BikePoster CreateBikePoster(engine::GameObject& parent, const std::string& name,
                            const RectPlacement& place, int index) {
    // Out-of-range indices fall back to the nearest bike: -1 gives 0 and 7 gives 4.
    const BikeLook& look = BikeLooks()[std::clamp(index, 0, kBikeCount - 1)];
    BikePoster poster;
    poster.root = &engine::ui::CreateUiObject(parent, name, place);
    // Placed and turned about the back axle, so a wheelie lifts the front wheel only.
    poster.root->GetComponent<engine::ui::RectTransform>()->pivot = {0.5f - 270.0f / 800,
                                                                     0.5f + 120.0f / 440};
    engine::GameObject& bike = *poster.root;
    const Color dark{0.12f, 0.12f, 0.14f, 1};
    const Color metal{0.62f, 0.64f, 0.68f, 1};
    auto wheels = WheelTexture(metal);
    auto disc = DiscTexture();

    Part(bike, "Exhaust", {-170, 55}, {230, 26}, metal, -8);
    Part(bike, "Swingarm", {-145, 105}, {260, 26}, dark, 7);
    Part(bike, "Fork", {217, -2}, {30, 266}, metal, 23);
    auto wheel = [&](const char* n, float x) {
        auto& w = Part(bike, n, {x, 120}, {240, 240}, Color::White());
        w.sprite = wheels;
        return &w.transform();
    };
    // The root's pivot repeats this centre, -270 and 120, as fractions of 800 × 440, so move both
    // together.
    poster.back_wheel = wheel("BackWheel", -270);
    poster.front_wheel = wheel("FrontWheel", 270);
    Part(bike, "Engine", {0, 70}, {170, 110}, dark);
    Part(bike, "Body", {20, -20}, {400, 100}, look.paint, 4);
    Part(bike, "Stripe", {30, -30}, {300, 18}, look.accent, 4);
    Part(bike, "Fairing", {190, -45}, {130, 120}, look.paint, 30);
    Part(bike, "Seat", {-150, -70}, {210, 36}, look.seat, -4);
    Part(bike, "Handlebar", {165, -125}, {80, 18}, dark, -10);
    // The rider, crouched over the tank.
    Part(bike, "Leg", {-80, -30}, {130, 44}, dark, -51);
    Part(bike, "Torso", {-40, -150}, {190, 70}, look.accent, 28);
    Part(bike, "Arm", {104, -152}, {135, 30}, dark, -24);
    auto& helmet = Part(bike, "Helmet", {70, -215}, {95, 95}, look.paint);
    helmet.sprite = disc;
    // A child of the helmet, so its offset counts from the helmet's centre and it follows the
    // helmet.
    Part(helmet.game_object(), "Visor", {14, -2}, {50, 26}, dark);
    return poster;
}

}  // namespace content
