/*
 * Builds the start screen once per call: a canvas with backdrop, texts and a posed bike, then a
 * full-screen splash holding a question and two answers. The loading object carries the
 * SceneBridge and is switched on either by an answer or, when StartPromp::startup is already set,
 * at the end of the build. The StartPromp component sits on its own object outside the canvas and
 * reaches the splash through a pointer set here. Settings are read while building, for the
 * feedback and store addresses.
 */
#include "content/start_scene.h"

#include "content/bike_poster.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_factory.h"
#include "services/interstitial_ads.h"
#include "services/open_url.h"
#include "services/scene_bridge.h"
#include "services/service_settings.h"
#include "services/start_promp.h"
#include "services/url_button.h"

namespace content {
namespace {

using engine::Color;
using engine::ui::RectPlacement;

const Color kGold{1, 0.8f, 0.15f, 1};

}  // namespace

void BuildStartScene(engine::World& world) {
    // Stands in when the world holds no settings. It has to be declared in this scope, since the
    // reference below may be bound to it until the function ends.
    const services::ServiceSettings defaults;
    const auto* found = world.Get<services::ServiceSettings>();
    const services::ServiceSettings& settings = found ? *found : defaults;

    // Made here, it lives for the whole run; a later copy removes itself.
    world.CreateObject("Interstitial_Ads").AddComponent<services::Interstitial_Ads>();

    engine::ui::Canvas& canvas = engine::ui::CreateCanvas(world, "StartScreen");
    engine::GameObject& screen = canvas.game_object();
    engine::ui::CreateImage(screen, "Backdrop", RectPlacement::Fill(), {0.06f, 0.08f, 0.14f, 1});
    // Full width, and from 74 % to 100 % of the height, so the strip takes up 26 % of the screen.
    engine::ui::CreateImage(screen, "Road", {{0, 0.74f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
                            {0.16f, 0.17f, 0.2f, 1});
    engine::ui::CreateText(screen, "Title", RectPlacement::At({0.5f, 0}, {0, 90}, {1400, 170}),
                           "<b>WHEELIE</b>", 140, kGold);
    engine::ui::CreateText(screen, "Subtitle", RectPlacement::At({0.5f, 0}, {0, 260}, {1400, 60}),
                           "Motorbike stunts and races", 44);
    BikePoster bike = CreateBikePoster(screen, "Bike",
                                       RectPlacement::At({0.5f, 0.5f}, {-250, 163}, {800, 440}), 0);
    // Tilted 10 degrees about z and shrunk: the 800 x 440 placement shows as 640 x 352 before the
    // tilt.
    bike.root->transform().SetLocalEulerAngles({0, 0, 10});
    bike.root->transform().SetLocalScale({0.8f, 0.8f, 1});

    engine::GameObject& loading =
        engine::ui::CreateUiObject(screen, "SceneBridge", RectPlacement::Fill());
    engine::ui::CreateText(loading, "Loading", RectPlacement::At({0.5f, 1}, {0, -40}, {800, 60}),
                           "Loading the garage...", 40);
    loading.AddComponent<services::SceneBridge>();

    auto& feedback = engine::ui::CreateButton(screen, "Feedback",
                                              RectPlacement::At({0, 1}, {30, -30}, {320, 80}),
                                              "Send feedback", {0.2f, 0.45f, 0.8f, 1});
    feedback.game_object().AddComponent<services::Open_URL>().url =
        "mailto:" + settings.feedbackEmail;

    // The splash: answered, it gives way to the loading bridge; left alone, its timer loads the
    // garage itself.
    engine::GameObject& prompt = world.CreateObject("StartPromp");
    auto& promp = prompt.AddComponent<services::StartPromp>();
    auto& splash =
        engine::ui::CreateImage(screen, "SplashScreen", RectPlacement::Fill(), {0, 0, 0, 0.7f});
    promp.splashScreen = &splash.game_object();
    auto& panel = engine::ui::CreateImage(splash.game_object(), "Panel",
                                          RectPlacement::At({0.5f, 0.5f}, {0, 0}, {1000, 480}),
                                          {0.12f, 0.15f, 0.24f, 1});
    engine::ui::CreateText(panel.game_object(), "Question",
                           RectPlacement::At({0.5f, 0}, {0, 50}, {900, 200}),
                           "Enjoying Wheelie?\nRate it on its store page.", 52);
    // Plain pointers for the click handlers below, which outlive this function. They own nothing,
    // so both objects must exist for as long as the buttons can be clicked.
    engine::GameObject* splash_object = &splash.game_object();
    engine::GameObject* bridge = &loading;
    // Adds one answer button to the panel. Capturing by reference is fine for this helper because
    // it is called only inside this function. The operation is passed as text, so it has to match
    // a name that StartPromp knows.
    auto answer = [&](const char* name, float x, const char* label, Color color,
                      const char* operation) {
        auto& button = engine::ui::CreateButton(panel.game_object(), name,
                                                RectPlacement::At({0.5f, 1}, {x, -50}, {380, 110}),
                                                label, color);
        button.AddOperation(promp, operation);
        // Captures the two pointers by value: the helper's own references are gone by the time a
        // click arrives. Hiding the splash takes the panel with both buttons along, as they are
        // its descendants.
        button.on_click.Add([splash_object, bridge] {
            splash_object->SetActive(false);
            bridge->SetActive(true);
        });
        return &button;
    };
    // The two buttons are placed 440 apart and are 380 wide, which leaves a gap of 60 between
    // them.
    answer("No thanks", -220, "No thanks", {0.4f, 0.42f, 0.48f, 1}, "Nothanks");
    // The returned button is needed here because this answer also opens the store page, through an
    // extra component on the same object.
    auto* yes = answer("Yes sure", 220, "Yes, sure", {0.2f, 0.65f, 0.3f, 1}, "Yes_sure");
    yes->game_object().AddComponent<services::URL_Button>().url = settings.StorePageUrl();
    // Once the splash has been handled in this run, the bridge takes over at once.
    loading.SetActive(services::StartPromp::startup);
}

}  // namespace content
