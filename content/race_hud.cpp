/*
 * Builds the whole riding HUD in one pass: widgets are created in code under one canvas, and each
 * object or label that changes at run time is stored in a field of the HUD component, which the
 * caller gets back. Small builder helpers make panels, labels, buttons and whole result screens,
 * and the main function wires them together. Clicks travel the other way, through handlers that
 * hold a reference to the component and call its methods. What belongs to the ride hangs under one
 * object, while pause, photo mode, tutorial and rating sit beside it on the canvas. Screens are
 * built active and then hidden, some by their helper and the rest at the end, once the fields they
 * fill are set.
 */
#include "content/race_hud.h"

#include <array>
#include <functional>

#include "content/procedural_clips.h"
#include "engine/animation/animator.h"
#include "engine/render/texture.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_factory.h"
#include "hud/race_start_effect.h"
#include "hud/selected_car_ui.h"
#include "services/rate_us.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::ui::RectPlacement;
using engine::ui::TextAnchor;

// The alpha of 0.82 lets a little of the scene show through every panel that uses this colour.
constexpr Color kPanel{0.05f, 0.07f, 0.1f, 0.82f};
constexpr Color kAccent{1.0f, 0.62f, 0.1f, 1};

// The labels and panels of a result screen, for the HUD controller's fields.
struct ResultScreen {
    // Filled by the builder and then copied field by field into the HUD component, since each mode
    // keeps its own set of fields. The struct owns nothing; it only carries pointers to widgets
    // that already hang in the scene.
    GameObject* panel = nullptr;
    engine::ui::Text* level = nullptr;
    // Kept as objects, not images, from left to right, so that each star can be switched on or off
    // as a whole.
    std::array<GameObject*, 3> stars{};
    /// Time, best time, completion reward, the two bonuses and the total.
    std::array<engine::ui::Text*, 6> values{};
    engine::ui::Text* doubled = nullptr;
    // Of the four buttons only this one and the next button are handed back, so only these two can
    // be hidden or shown from outside. Retry and OK stay as they are built.
    GameObject* claim = nullptr;
    GameObject* next = nullptr;
};

// The click handlers for one result screen. A handler may be left empty, in which case its button
// is made without a click action.
struct ResultButtons {
    std::function<void()> double_reward, retry, next, ok;
};

// Shorthand for making widgets in this HUD's style. Panels go under the builder's own `canvas`,
// while the other pieces take an explicit parent, so a different builder is needed to place a
// panel elsewhere. It keeps references, so it must not outlive the objects it was given.
struct HudBuilder {
    engine::World& world;
    GameObject& canvas;

    // Placed from the middle of the canvas, so {0, 0} centres the panel and a negative y moves it
    // up.
    GameObject& Panel(const std::string& name, Vec2 position, Vec2 size) {
        auto& image = engine::ui::CreateImage(
            canvas, name, RectPlacement::At({0.5f, 0.5f}, position, size), kPanel);
        return image.game_object();
    }
    // The anchor is a fraction of the parent, {0, 0} being its top left and {1, 1} its bottom
    // right, and the position is an offset from there in which y grows downwards. With anchor
    // {0.5, 0} and position {0, 60} a label sits 60 units below the top edge, centred across.
    engine::ui::Text& Label(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position,
                            Vec2 size, const std::string& text, float font_size,
                            Color color = Color::White(),
                            TextAnchor align = TextAnchor::kMiddleCenter) {
        return engine::ui::CreateText(parent, name, RectPlacement::At(anchor, position, size), text,
                                      font_size, color, align);
    }
    engine::ui::Button& Button(GameObject& parent, const std::string& name, Vec2 position,
                               const std::string& text, Color color, std::function<void()> on_click,
                               Vec2 size = {300, 90}, Vec2 anchor = {0.5f, 0.5f}) {
        auto& b = engine::ui::CreateButton(parent, name, RectPlacement::At(anchor, position, size),
                                           text, color);
        // An empty std::function throws when it is called, so it is never registered. This also
        // lets a caller pass {} and add its handler later, once the panel that handler needs
        // exists.
        if (on_click)
            b.on_click.Add(std::move(on_click));
        return b;
    }
    /// A page of text lines under a heading, inside `parent`.
    GameObject& Page(GameObject& parent, const std::string& name, const std::string& heading,
                     std::initializer_list<std::string> lines) {
        GameObject& page = engine::ui::CreateUiObject(parent, name, RectPlacement::Fill());
        Label(page, "Heading", {0.5f, 0}, {0, 70}, {1100, 90}, heading, 62, kAccent);
        // Lines step down by 64 units for a height of 60, so they sit at 170, 234, 298 and so on.
        // A line too long for the 1100 width is not accounted for in the step.
        float y = 170;
        for (const std::string& line : lines) {
            Label(page, "Line", {0.5f, 0}, {0, y}, {1100, 60}, line, 40);
            y += 64;
        }
        return page;
    }
    /// A mode's result screen: heading, level, three stars, one captioned value per row, the
    /// doubled total beside the total, and the double, retry, next and OK buttons.
    ResultScreen Result(const std::string& name, const std::string& heading,
                        const std::array<const char*, 6>& captions, const ResultButtons& on) {
        ResultScreen r;
        GameObject& p = Panel(name, {0, 0}, {1000, 800});
        r.panel = &p;
        Label(p, "Heading", {0.5f, 0}, {0, 60}, {960, 80}, heading, 60, kAccent);
        r.level = &Label(p, "Level", {0.5f, 0}, {0, 130}, {600, 50}, "", 40);
        // The centres fall at -110, 0 and 110; at 80 wide that leaves 30 units between neighbours.
        // The objects are named Star1 to Star3 while the array counts from 0.
        for (int i = 0; i < 3; ++i)
            r.stars[static_cast<size_t>(i)] =
                &engine::ui::CreateImage(
                     p, "Star" + std::to_string(i + 1),
                     RectPlacement::At({0.5f, 0}, {-110.0f + 110 * i, 215}, {80, 80}),
                     {1, 0.8f, 0.15f, 1})
                     .game_object();
        // Row i sits at 300 + 52 * i, so six rows run from 300 to 560. Caption i and value i share
        // a row, which means the order of the captions passed in decides what each entry of
        // `values` stands for. The last row is the total and takes the accent colour.
        for (size_t i = 0; i < captions.size(); ++i) {
            const float y = 300 + 52 * static_cast<float>(i);
            const bool total = i + 1 == captions.size();
            const Color color = total ? kAccent : Color::White();
            Label(p, std::string("Caption") + std::to_string(i + 1), {0.5f, 0}, {-170, y},
                  {420, 48}, captions[i], 36, color, TextAnchor::kMiddleLeft);
            r.values[i] = &Label(p, std::string("Value") + std::to_string(i + 1), {0.5f, 0},
                                 {170, y}, {260, 48}, "", 36, color, TextAnchor::kMiddleRight);
        }
        // The y repeats the row formula for index 5, giving 560, the total's row. The total's
        // value reaches x = 170 + 130 = 300 and this label starts at 390 - 80 = 310, so the two do
        // not overlap. If the number of rows changes, the 5 has to change with it.
        r.doubled = &Label(p, "Double", {0.5f, 0}, {390, 300 + 52 * 5}, {160, 48}, "", 36,
                           {0.5f, 1, 0.5f, 1}, TextAnchor::kMiddleLeft);
        // Four buttons of 210 stand 230 apart at -345, -115, 115 and 345, leaving gaps of 20. The
        // outer edges reach 450 either way, inside the panel's half width of 500.
        const Vec2 size{210, 90};
        r.claim = &Button(p, "Claim2x", {-345, 320}, "2X (VIDEO)", kAccent, on.double_reward, size)
                       .game_object();
        Button(p, "Retry", {-115, 320}, "RETRY", {0.3f, 0.32f, 0.38f, 1}, on.retry, size);
        r.next = &Button(p, "Next", {115, 320}, "NEXT", kAccent, on.next, size).game_object();
        Button(p, "Button", {345, 320}, "OK", {0.25f, 0.6f, 0.3f, 1}, on.ok, size);
        // Hidden only after its children are made; the pointers in the result stay usable while
        // the panel is inactive.
        p.SetActive(false);
        return r;
    }
    /// A result or lose prompt with a heading, a line of text and one button.
    GameObject& Prompt(const std::string& name, const std::string& heading,
                       const std::string& button, std::function<void()> on_click,
                       engine::Ref<engine::ui::Text>* line = nullptr) {
        // The text line starts empty and is handed back through `line` when the caller wants to
        // fill it. The button is always named "Button", and the speed trap code further down looks
        // it up by that name.
        GameObject& p = Panel(name, {0, 0}, {820, 460});
        Label(p, "Heading", {0.5f, 0}, {0, 60}, {780, 90}, heading, 64, kAccent);
        auto& text = Label(p, "Line", {0.5f, 0.5f}, {0, 0}, {780, 80}, "", 44);
        if (line)
            *line = &text;
        Button(p, "Button", {0, 150}, button, {0.25f, 0.6f, 0.3f, 1}, std::move(on_click));
        p.SetActive(false);
        return p;
    }
};

}  // namespace

// NOLINTNEXTLINE(readability-function-size): prompt, countdown, race info, corners, results
hud::Selected_Car_UI& BuildRaceHud(engine::World& world, engine::GameObject& manager) {
    // The component lives on the manager object, not on the canvas, so its fields point across to
    // widgets in another part of the scene. The reference returned at the end is this same
    // component.
    auto& ui = manager.AddComponent<hud::Selected_Car_UI>();
    auto& canvas = engine::ui::CreateCanvas(world, "Race HUD", 5);
    // Handlers copy this reference instead of capturing the local variables, because they run long
    // after this function has returned. Each one tests it first, so a click does nothing once the
    // reference is empty.
    engine::Ref<hud::Selected_Car_UI> hud = &ui;
    // Everything of the ride; photo mode hides it and shows its own UI instead.
    GameObject& game =
        engine::ui::CreateUiObject(canvas.game_object(), "GameUI", RectPlacement::Fill());
    ui.gameUI = game;
    HudBuilder b{world, game};
    // Turns a HUD method without arguments into a click handler. Methods that take an argument,
    // such as ShowPauseUI and Start_PhotographyMode, do not fit its signature and get a lambda of
    // their own.
    auto call = [hud](void (hud::Selected_Car_UI::*op)()) {
        return [hud, op] {
            if (hud)
                (hud.get()->*op)();
        };
    };

    // Start prompt: the race's name, its reward, and accept or reject; above the bike, which the
    // rider may still be steering out of the gate.
    GameObject& start = b.Panel("RaceStartPrompt", {0, -190}, {900, 420});
    start.AddComponent<engine::Animator>(
        content::clips::PromptController({"Race Start"}, {"Race Start Reversed"}));
    ui.raceStartPrompt = start;
    ui.raceStartPrompt_HeadingTxt =
        &b.Label(start, "Heading", {0.5f, 0}, {0, 60}, {860, 90}, "", 60, kAccent);
    ui.raceStartPrompt_RewardTxt =
        &b.Label(start, "Reward", {0.5f, 0.5f}, {0, -10}, {860, 70}, "", 44);
    b.Button(start, "Start", {-170, 130}, "START", {0.25f, 0.6f, 0.3f, 1},
             call(&hud::Selected_Car_UI::StartRace));
    b.Button(start, "Reject", {170, 130}, "NO THANKS", {0.6f, 0.25f, 0.25f, 1},
             call(&hud::Selected_Car_UI::RejectRace));

    // Countdown: its animation beats 3, 2, 1, GO! on the effect; two flags grow beside "GO!".
    GameObject& countdown = engine::ui::CreateUiObject(
        game, "CountDown", RectPlacement::At({0.5f, 0.5f}, {0, -200}, {700, 260}));
    auto& effect = countdown.AddComponent<hud::Race_Start_Effect>();
    effect.countDownTxt =
        &b.Label(countdown, "Text", {0.5f, 0.5f}, {0, 0}, {400, 240}, "", 190, kAccent);
    effect.flag1 = &engine::ui::CreateImage(countdown, "Flag1",
                                            RectPlacement::At({0.5f, 0.5f}, {-260, 0}, {70, 6}),
                                            Color::White())
                        .game_object();
    effect.flag2 =
        &engine::ui::CreateImage(countdown, "Flag2",
                                 RectPlacement::At({0.5f, 0.5f}, {260, 0}, {70, 6}), Color::White())
             .game_object();
    // "Text" is the name given to the countdown label above, so the two names should be changed
    // together.
    countdown.AddComponent<engine::Animator>(content::clips::CountdownController("Text"));
    ui.countDownScreen = countdown;

    // Race information along the top: the clock in the middle, the count under it.
    GameObject& cp_group = engine::ui::CreateUiObject(game, "CheckpointUI", RectPlacement::Fill());
    GameObject& cp_arrow_group =
        engine::ui::CreateUiObject(game, "CheckpointUI2", RectPlacement::Fill());
    // Each race mode keeps a list of root objects, so a mode's widgets can be shown or hidden
    // together. A new widget for a mode belongs under one of these roots, or it will not follow
    // the mode.
    ui.allCheckpointModeUI = {cp_group, cp_arrow_group};
    GameObject& count_back =
        engine::ui::CreateImage(cp_group, "CheckpointBack",
                                RectPlacement::At({0.5f, 0}, {0, 140}, {300, 64}), kPanel)
            .game_object();
    ui.checkpointsCollectedText =
        &b.Label(count_back, "CheckpointCount", {0.5f, 0.5f}, {0, 0}, {300, 64}, "0/0", 46);
    GameObject& parkour_group =
        engine::ui::CreateUiObject(game, "ParkourUI", RectPlacement::Fill());
    ui.allParkoutUI = {parkour_group};
    // Under the clock, where a checkpoint race shows its count: a rewarded advert, then the
    // bike goes on to the next checkpoint.
    b.Button(parkour_group, "SkipCheckpoint", {0, 145}, "SKIP (VIDEO)", kAccent,
             call(&hud::Selected_Car_UI::SkipCP), {300, 64}, {0.5f, 0});
    GameObject& drift_group = engine::ui::CreateUiObject(game, "DriftUI", RectPlacement::Fill());
    ui.allDriftModeUI = {drift_group};
    // Takes the same place as the checkpoint count: the clock ends at 60 + 42 = 102 and both boxes
    // run from 108 to 172. The skip button of the parkour group lies there too, so these groups
    // are meant to be shown one at a time.
    GameObject& place_back =
        engine::ui::CreateImage(drift_group, "PositionBack",
                                RectPlacement::At({0.5f, 0}, {0, 140}, {300, 64}), kPanel)
            .game_object();
    // Empty until the AI race shows the rider's place.
    ui.Position_player = &b.Label(place_back, "Position", {0.5f, 0.5f}, {0, 0}, {300, 64}, "", 46);
    auto& drift_meter = engine::ui::CreateImage(
        drift_group, "DriftMeter", RectPlacement::At({0.5f, 0}, {0, 190}, {400, 14}), kAccent);
    // The filled type makes the image draw in proportion to `fill_amount`; both drift meters start
    // at 0, which is empty.
    drift_meter.type = engine::ui::ImageType::kFilled;
    drift_meter.fill_amount = 0;
    ui.driftMeterIMG = &drift_meter;
    auto& drift_meter2 = engine::ui::CreateImage(drift_group, "DriftMeter2",
                                                 RectPlacement::At({0.5f, 0}, {0, 208}, {400, 8}),
                                                 {1, 0.85f, 0.3f, 1});
    drift_meter2.type = engine::ui::ImageType::kFilled;
    drift_meter2.fill_amount = 0;
    ui.driftMeterIMG2 = &drift_meter2;
    auto& wrong = b.Label(drift_group, "WrongWay", {0.5f, 0}, {0, 280}, {700, 90}, "WRONG WAY!", 64,
                          {1, 0.2f, 0.2f, 1});
    ui.wrongSideDrift = &wrong.game_object();
    // Shown only while the rider heads away from the next checkpoint.
    wrong.game_object().SetActive(false);
    // The clock hangs directly under the ride's root and not under a mode's group, so hiding one
    // mode's widgets leaves it alone.
    GameObject& timer_back =
        engine::ui::CreateImage(game, "TimerBack", RectPlacement::At({0.5f, 0}, {0, 60}, {520, 84}),
                                kPanel)
            .game_object();
    ui.timerText = &b.Label(timer_back, "Timer", {0.5f, 0.5f}, {0, 0}, {520, 84}, "", 52);

    // Top left: pause, coins and the frame rate; top right: the nitro reserve.
    b.Button(game, "Pause", {80, 70}, "II", {0.08f, 0.09f, 0.12f, 0.7f},
             [hud] {
                 if (hud)
                     hud->ShowPauseUI(true);
             },
             {110, 110}, {0, 0});
    // Centred at 290 with a width of 260, the box spans 160 to 420, which clears the pause button
    // ending at 80 + 55 = 135.
    GameObject& coins_back =
        engine::ui::CreateImage(game, "CoinsBack", RectPlacement::At({0, 0}, {290, 70}, {260, 70}),
                                kPanel)
            .game_object();
    engine::ui::CreateImage(coins_back, "Coin", RectPlacement::At({0, 0.5f}, {35, 0}, {40, 40}),
                            {1, 0.8f, 0.15f, 1});
    ui.coinsText = &b.Label(coins_back, "Coins", {0, 0.5f}, {150, 0}, {180, 64}, "0", 42,
                            Color::White(), TextAnchor::kMiddleLeft);
    ui.frameRateText = &b.Label(game, "FrameRate", {0, 0}, {120, 150}, {200, 44}, "", 32,
                                {0.6f, 1, 0.6f, 1}, TextAnchor::kMiddleLeft);
    GameObject& nitro_back =
        engine::ui::CreateImage(game, "NitroGauge",
                                RectPlacement::At({1, 0}, {-230, 70}, {380, 70}), kPanel)
            .game_object();
    b.Label(nitro_back, "Label", {0, 0.5f}, {70, 0}, {130, 60}, "NOS", 38, {0.5f, 0.85f, 1, 1});
    // Inside the 380 wide gauge the caption spans 5 to 135 and this bar 140 to 370, so moving or
    // widening one means adjusting the other.
    auto& nitro_fill = engine::ui::CreateImage(
        nitro_back, "Fill", RectPlacement::At({0, 0.5f}, {255, 0}, {230, 30}), {0.3f, 0.75f, 1, 1});
    nitro_fill.type = engine::ui::ImageType::kFilled;
    ui.nitroFillImage = &nitro_fill;

    // Results and losses. Their buttons call the race manager through the HUD; a lose screen's
    // leave also takes the screen away, as nothing else does.
    auto close = [](engine::Ref<GameObject> panel) {
        // The handler keeps its own copy of the reference, so it can be attached to a button after
        // the panel is built and still work when this function has ended.
        return [panel] {
            if (panel)
                panel->SetActive(false);
        };
    };
    auto line = [&](GameObject& prompt, const std::string& name, float y) {
        return &b.Label(prompt, name, {0.5f, 0}, {0, y}, {780, 40}, "", 32);
    };
    // One variable receives the text line of each prompt and lose screen in turn. Every call that
    // is given its address overwrites it, so it must be copied into its HUD field before the next
    // such call.
    engine::Ref<engine::ui::Text> text;
    GameObject& free_end = b.Prompt("RaceEndFreeRoam", "RACE COMPLETE", "OK",
                                    call(&hud::Selected_Car_UI::OK_Race_Complete), &text);
    ui.raceEndPrompt_FreeRoam = free_end;
    ui.freeRoam_RewardTxt = text;

    // One set of handlers serves the checkpoint, parkour and drift results. Each button takes its
    // own copy, and the same HUD method runs whichever mode has ended.
    const ResultButtons result_buttons{call(&hud::Selected_Car_UI::Double_Reward),
                                       call(&hud::Selected_Car_UI::Retry_Race_Complete),
                                       call(&hud::Selected_Car_UI::NextRace),
                                       call(&hud::Selected_Car_UI::OK_Race_Complete)};
    const ResultScreen cp_end =
        b.Result("RaceEndCheckpoint", "CHECKPOINT RACE COMPLETE",
                 {"TIME", "BEST TIME", "REWARD", "NO RESET BONUS", "NO NITRO BONUS", "TOTAL"},
                 result_buttons);
    ui.raceEndPrompt_Checkpoint = cp_end.panel;
    ui.CP_Level_num_txt = cp_end.level;
    ui.star1CP = cp_end.stars[0];
    ui.star2CP = cp_end.stars[1];
    ui.star3CP = cp_end.stars[2];
    // The indices follow the caption list above: 0 time, 1 best time, 2 reward, 3 and 4 the two
    // bonuses, 5 the total. Reordering the captions without these lines would put numbers beside
    // the wrong words.
    ui.completionTimeCPTxt = cp_end.values[0];
    ui.bestCompletionTimeCPTxt = cp_end.values[1];
    ui.completionRewardCPTxt = cp_end.values[2];
    ui.noDamageTxt = cp_end.values[3];
    ui.driftTimeRewardTxt = cp_end.values[4];
    ui.totalRewardCPTxt = cp_end.values[5];
    ui.doubleRewardTxt_CP = cp_end.doubled;
    ui.claim2x_CP = cp_end.claim;
    ui.raceNextBTN_Checkpoint = cp_end.next;

    const ResultScreen parkour_end =
        b.Result("RaceEndParkour", "PARKOUR COMPLETE",
                 {"TIME", "BEST TIME", "REWARD", "NO RESET BONUS", "AIR TIME BONUS", "TOTAL"},
                 result_buttons);
    ui.raceEndPrompt_Parkour = parkour_end.panel;
    ui.Parkour_Level_txt = parkour_end.level;
    ui.star1Parkour = parkour_end.stars[0];
    ui.star2Parkour = parkour_end.stars[1];
    ui.star3Parkour = parkour_end.stars[2];
    ui.completionTimeParkourTxt = parkour_end.values[0];
    ui.bestCompletionTimeParkourTxt = parkour_end.values[1];
    ui.completionRewardParkourTxt = parkour_end.values[2];
    ui.noResetTxt = parkour_end.values[3];
    ui.airTimeRewardTxt = parkour_end.values[4];
    ui.totalRewardParkourTxt = parkour_end.values[5];
    ui.doubleRewardTxt_Parkour = parkour_end.doubled;
    ui.claim2x_Parkour = parkour_end.claim;
    ui.raceNextBTN_Parkour = parkour_end.next;

    const ResultScreen drift_end =
        b.Result("RaceEndDrift", "YOU WIN",
                 {"TIME", "BEST TIME", "REWARD", "NO RESET BONUS", "NO NITRO BONUS", "TOTAL"},
                 result_buttons);
    ui.raceEndPrompt_Drift = drift_end.panel;
    ui.AI_Level_num_txt = drift_end.level;
    ui.star1Drift = drift_end.stars[0];
    ui.star2Drift = drift_end.stars[1];
    ui.star3Drift = drift_end.stars[2];
    // The field names speak of points, but these two rows are captioned TIME and BEST TIME, so
    // whatever fills them has to supply times.
    ui.driftPointsTxt = drift_end.values[0];
    ui.bestDriftPointsTxt = drift_end.values[1];
    ui.completionRewardDriftTxt = drift_end.values[2];
    ui.noDamageDriftRewardTxt = drift_end.values[3];
    ui.noNOSDriftRewardTxt = drift_end.values[4];
    ui.totalRewardDriftTxt = drift_end.values[5];
    ui.doubleRewardTxt_Drift = drift_end.doubled;
    ui.claim2x_Drift = drift_end.claim;
    ui.raceNextBTN_Drift = drift_end.next;

    // Lose screens: retry, leave and home; the checkpoint race ones also offer the continue.
    auto lose = [&](const std::string& name, const std::string& heading,
                    engine::Ref<engine::ui::Text>* line) -> GameObject& {
        GameObject& p = b.Panel(name, {0, 0}, {900, 520});
        b.Label(p, "Heading", {0.5f, 0}, {0, 70}, {860, 90}, heading, 64, kAccent);
        // The line is always created, but only handed back when `line` is given. The free roam
        // lose screens pass nullptr, so their line stays blank.
        auto& level = b.Label(p, "Line", {0.5f, 0}, {0, 160}, {860, 70}, "", 44);
        if (line)
            *line = &level;
        b.Button(p, "Retry", {-290, 170}, "RETRY", {0.25f, 0.6f, 0.3f, 1},
                 call(&hud::Selected_Car_UI::Retry_Race_Complete), {260, 90});
        auto& leave = b.Button(p, "Leave", {0, 170}, "LEAVE", {0.6f, 0.25f, 0.25f, 1},
                               call(&hud::Selected_Car_UI::LeaveCurrentRace), {260, 90});
        // A second handler on the same button, added after the one that leaves the race. It is
        // added here because the builder takes just one handler per button.
        leave.on_click.Add(close(p));
        b.Button(p, "Home", {290, 170}, "GARAGE", {0.3f, 0.32f, 0.38f, 1},
                 call(&hud::Selected_Car_UI::Home), {260, 90});
        p.SetActive(false);
        return p;
    };
    GameObject& cp_lose = lose("CheckpointLose", "TIME UP", &text);
    ui.checkpointLose_Screen = cp_lose;
    ui.CP_Level_num_failed_txt = text;
    GameObject& cont = engine::ui::CreateUiObject(
        cp_lose, "ContinueCP", RectPlacement::At({0.5f, 0.5f}, {0, 30}, {440, 100}));
    // The button fills a group of its own size, and the HUD field holds that group. The free roam
    // version below has no group, and its field holds the button component itself.
    b.Button(cont, "Continue", {0, 0}, "CONTINUE (VIDEO)", kAccent,
             call(&hud::Selected_Car_UI::Checkpoint_Continue), {440, 100});
    ui.continueRewarded_CP = cont;
    ui.driftLose_Screen = lose("DriftLose", "YOU LOSE", &text);
    ui.AI_Level_num_failed_txt = text;
    GameObject& fr_cp_lose = lose("FreeRoamLoseCP", "TIME UP", nullptr);
    ui.freeRoamLose_Screen_CP = fr_cp_lose;
    ui.continueRewarded_CP_FR =
        &b.Button(fr_cp_lose, "Continue", {0, 30}, "CONTINUE (VIDEO)", kAccent,
                  call(&hud::Selected_Car_UI::Checkpoint_Continue), {440, 100});
    ui.freeRoamLose_Screen_Drift = lose("FreeRoamLoseDrift", "YOU LOSE", nullptr);
    GameObject& trap_ok = b.Prompt("SpeedTrapComplete", "SPEED TRAP BEATEN", "OK", {}, &text);
    ui.speedTrapCompletePrompt = trap_ok;
    ui.speedCaptureText = text;
    // The extra line fits between the prompt's own parts: in a panel 460 high the main line ends
    // at 270, this one spans 270 to 310, and the button starts at 335.
    ui.RewardText = line(trap_ok, "Reward", 290);
    GameObject& trap_failed = b.Prompt("SpeedTrapFailed", "TOO SLOW", "OK", {}, &text);
    ui.SpeedTrapFailedPrompt = trap_failed;
    ui.speedFailedCaptureText = text;
    ui.speedrequiredtext = line(trap_failed, "Required", 290);
    // The two prompts were built with an empty handler because closing needs the panel, which
    // exists only once the prompt has been returned. The OK button is found by its name and given
    // the handler here.
    for (engine::Ref<GameObject> p : {ui.speedTrapCompletePrompt, ui.SpeedTrapFailedPrompt})
        if (auto* c = p->transform().Find("Button")->GetComponent<engine::ui::Button>())
            c->on_click.Add(close(p));
    ui.fireParticles = &engine::ui::CreateImage(game, "FireParticles", RectPlacement::Fill(),
                                                {1, 0.45f, 0.1f, 0.12f})
                            .game_object();

    // Pause menu over everything of the ride, one variant per situation.
    HudBuilder top{world, canvas.game_object()};
    GameObject& pause = engine::ui::CreateImage(canvas.game_object(), "PauseMenu",
                                                RectPlacement::Fill(), {0, 0, 0, 0.6f})
                            .game_object();
    ui.pauseUI = pause;
    top.Label(pause, "Title", {0.5f, 0}, {0, 150}, {800, 120}, "PAUSED", 96, kAccent);
    ui.levelNumberTxt = &top.Label(pause, "Level", {0.5f, 0}, {0, 250}, {600, 70}, "", 52);
    HudBuilder in_pause{world, pause};
    GameObject& settings = in_pause.Panel("Settings", {0, 40}, {700, 420});
    auto resume = [hud] {
        if (hud)
            hud->ShowPauseUI(false);
    };
    // Pause is closed before photo mode starts, so the two screens are not left open together.
    auto photo = [hud] {
        if (!hud)
            return;
        hud->ShowPauseUI(false);
        hud->Start_PhotographyMode(true);
    };
    // Both the button that opens the settings and the one that closes them copy this reference,
    // since they outlive the function.
    engine::Ref<GameObject> settings_ref = settings;
    auto open_settings = [settings_ref] {
        if (settings_ref)
            settings_ref->SetActive(true);
    };
    struct Entry {
        const char* name;
        const char* text;
        std::function<void()> click;
        Color color;
    };
    const Color kGreen{0.25f, 0.6f, 0.3f, 1}, kGrey{0.25f, 0.28f, 0.34f, 1},
        kRed{0.6f, 0.25f, 0.25f, 1};
    // Entries are stacked from the top in the order given, at -120, -4, 112 and 228 for four of
    // them. With a height of 96 and a step of 116 the gaps are 20.
    auto variant = [&](const char* name, const std::vector<Entry>& entries) {
        GameObject& v = engine::ui::CreateUiObject(pause, name, RectPlacement::Fill());
        float y = -120;
        for (auto& e : entries) {
            top.Button(v, e.name, {0, y}, e.text, e.color, e.click, {460, 96});
            y += 116;
        }
        return engine::Ref<GameObject>(v);
    };
    // The garage button here calls HomePause, whereas the one on the lose screens calls Home, so
    // the two ways out are not interchangeable.
    ui.pause_In_Race_Normal = variant(
        "InRace", {{"Resume", "RESUME", resume, kGreen},
                   {"Restart", "RESTART", call(&hud::Selected_Car_UI::Retry_Race_Complete), kGrey},
                   {"Leave", "LEAVE RACE", call(&hud::Selected_Car_UI::LeaveCurrentRace), kRed},
                   {"Home", "GARAGE", call(&hud::Selected_Car_UI::HomePause), kGrey}});
    ui.pause_InRace_FreeRoam =
        variant("InRaceFreeRoam",
                {{"Resume", "RESUME", resume, kGreen},
                 {"Leave", "LEAVE RACE", call(&hud::Selected_Car_UI::LeaveCurrentRace), kRed},
                 {"Home", "GARAGE", call(&hud::Selected_Car_UI::HomePause), kGrey}});
    ui.pause_NotInRace =
        variant("NotInRace", {{"Resume", "RESUME", resume, kGreen},
                              {"Home", "GARAGE", call(&hud::Selected_Car_UI::HomePause), kGrey}});
    // Settings and photo mode sit in the corners of every variant.
    top.Button(pause, "Settings", {-150, -90}, "SETTINGS", kGrey, open_settings, {260, 90}, {1, 1});
    // Anchored to the bottom left, it starts 150 - 130 = 20 units from the edge, mirroring the
    // settings button on the right.
    top.Button(pause, "Photo", {150, -90}, "PHOTO", kGrey, photo, {260, 90}, {0, 1});
    top.Label(settings, "Heading", {0.5f, 0}, {0, 60}, {600, 80}, "SETTINGS", 56, kAccent);
    top.Button(settings, "FrameRate", {0, -20}, "FRAME RATE", kGrey,
               call(&hud::Selected_Car_UI::ToggleFrameRate), {460, 96});
    top.Button(settings, "Back", {0, 120}, "BACK", kGreen, [settings_ref] {
        if (settings_ref)
            settings_ref->SetActive(false);
    });
    settings.SetActive(false);

    // Photo mode: only its own way back.
    GameObject& photo_ui =
        engine::ui::CreateUiObject(canvas.game_object(), "PhotographyUI", RectPlacement::Fill());
    ui.photographyUI = photo_ui;
    top.Label(photo_ui, "Title", {0.5f, 0}, {0, 60}, {700, 80}, "PHOTO MODE", 52, kAccent);
    // Uses the same anchor, offset and size as the pause menu's photo button, so the way out
    // appears where the way in was.
    top.Button(photo_ui, "Back", {150, -90}, "BACK", kGreen,
               [hud] {
                   if (hud)
                       hud->Start_PhotographyMode(false);
               },
               {260, 90}, {0, 1});

    // First-run tutorial: three pages on the real controls, touch and keyboard alike.
    GameObject& tutorial = engine::ui::CreateImage(canvas.game_object(), "Tutorial",
                                                   RectPlacement::Fill(), {0, 0, 0, 0.7f})
                               .game_object();
    ui.tutorialInterface = tutorial;
    ui.part1 = top.Page(tutorial, "Part1", "RIDE",
                        {"Hold GAS to ride, BRAKE to slow down and reverse.",
                         "Keyboard: W / S or the arrow keys. Pad: left stick."});
    ui.part2 =
        top.Page(tutorial, "Part2", "STEER AND DRIFT",
                 {"< and > lean the bike into a turn.", "H-BRAKE locks the back wheel for a drift.",
                  "Keyboard: A / D to steer, Space for the hand brake."});
    ui.part3 = top.Page(tutorial, "Part3", "NITRO AND RACES",
                        {"NITRO (Shift) boosts in high gears; the NOS gauge refills.",
                         "RESET puts you back on the road (R). II or Esc pauses.",
                         "Stop in a glowing gate to be offered a race."});
    // Only the first page is left active, so the tutorial opens on it and the others do not lie
    // over it.
    ui.part2->SetActive(false);
    ui.part3->SetActive(false);
    // The button belongs to the tutorial and not to a page, so it stays in place as pages change.
    // Its text is looked up among its children and kept, so that the caption can be changed.
    auto& next = top.Button(tutorial, "Next", {0, 330}, "NEXT", kAccent,
                            call(&hud::Selected_Car_UI::Next_Tutorial), {360, 100});
    ui.nextBTNText = next.game_object().GetComponentInChildren<engine::ui::Text>();

    // Rating prompt: five stars, then send or decline.
    GameObject& rating = top.Panel("RatingPrompt", {0, 0}, {900, 520});
    ui.RatingPrompt = rating;
    top.Label(rating, "Heading", {0.5f, 0}, {0, 70}, {860, 90}, "ENJOYING THE RIDE?", 58, kAccent);
    top.Label(rating, "Line", {0.5f, 0}, {0, 150}, {860, 60}, "Rate us with the stars", 38);
    auto& rate = rating.AddComponent<services::RateUs>();
    // Plain one-colour textures, each shared by all five stars through the shared pointer, so
    // recolouring a star means swapping its sprite.
    rate.GoldStar = std::make_shared<engine::Texture>(4, 4, Color{1, 0.8f, 0.15f, 1});
    rate.blankStar = std::make_shared<engine::Texture>(4, 4, Color{0.3f, 0.32f, 0.36f, 1});
    for (int i = 0; i < 5; ++i) {
        // The centres run from -240 to 240 in steps of 120. The index is captured by value, and
        // the HUD is told a count from 1 to 5: a click on the third star has i = 2 and passes 3.
        auto& star = top.Button(rating, "Star" + std::to_string(i + 1), {-240.0f + 120 * i, -10},
                                "", Color::White(),
                                [hud, i] {
                                    if (hud)
                                        hud->EnableStars(i + 1);
                                },
                                {100, 100});
        auto* image = star.game_object().GetComponent<engine::ui::Image>();
        if (image)
            image->sprite = rate.blankStar;
        // Stored even when no image was found, so an entry can be null and has to be tested before
        // use.
        rate.stars[i] = image;
    }
    top.Button(rating, "Submit", {-170, 160}, "SUBMIT", kGreen, [hud] {
        if (hud)
            hud->RatePrompt(false);
    });
    top.Button(rating, "NoThanks", {170, 160}, "NO THANKS", kRed,
               call(&hud::Selected_Car_UI::NoThanks));
    rating.SetActive(false);

    // Result, prompt and lose panels were hidden by their helpers; these were made without that
    // step. The mode calls come last because the lists of mode widgets have to be filled before
    // they can be hidden.
    start.SetActive(false);
    countdown.SetActive(false);
    pause.SetActive(false);
    photo_ui.SetActive(false);
    ui.ShowCheckpointUI(false);
    ui.ShowParkourUI(false);
    ui.ShowDriftUI(false);
    return ui;
}

}  // namespace content
