#include "content/race_hud.h"

#include "content/procedural_clips.h"
#include "engine/animation/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_factory.h"
#include "engine/world.h"
#include "hud/selected_car_ui.h"
#include "races/car_selection.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::ui::RectPlacement;
using engine::ui::TextAnchor;

constexpr Color kPanel{0.05f, 0.07f, 0.1f, 0.82f};
constexpr Color kAccent{1.0f, 0.62f, 0.1f, 1};

struct HudBuilder {
    engine::World& world;
    GameObject& canvas;

    GameObject& Panel(const std::string& name, Vec2 position, Vec2 size) {
        auto& image = engine::ui::CreateImage(
            canvas, name, RectPlacement::At({0.5f, 0.5f}, position, size), kPanel);
        return image.game_object();
    }
    engine::ui::Text& Label(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position,
                            Vec2 size, const std::string& text, float font_size,
                            Color color = Color::White(),
                            TextAnchor align = TextAnchor::kMiddleCenter) {
        return engine::ui::CreateText(parent, name, RectPlacement::At(anchor, position, size), text,
                                      font_size, color, align);
    }
    engine::ui::Button& Button(GameObject& parent, const std::string& name, Vec2 position,
                               const std::string& text, Color color,
                               std::function<void()> on_click) {
        auto& b = engine::ui::CreateButton(
            parent, name, RectPlacement::At({0.5f, 0.5f}, position, {300, 90}), text, color);
        b.on_click.Add(std::move(on_click));
        return b;
    }
    /// A result or lose prompt with a heading, a line of text and one button.
    GameObject& Prompt(const std::string& name, const std::string& heading,
                       const std::string& button, std::function<void()> on_click,
                       engine::Ref<engine::ui::Text>* line = nullptr) {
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

hud::Selected_Car_UI& BuildRaceHud(engine::World& world, engine::GameObject& manager,
                                   races::Car_Selection& cs) {
    auto& ui = manager.AddComponent<hud::Selected_Car_UI>();
    ui.theCS = &cs;
    auto& canvas = engine::ui::CreateCanvas(world, "Race HUD", 5);
    HudBuilder b{world, canvas.game_object()};
    engine::Ref<races::Car_Selection> selection = &cs;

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
    b.Button(start, "Start", {-170, 130}, "START", {0.25f, 0.6f, 0.3f, 1}, [selection] {
        if (selection)
            selection->ConfirmRaceStart();
    });
    b.Button(start, "Reject", {170, 130}, "NO THANKS", {0.6f, 0.25f, 0.25f, 1}, [selection] {
        if (selection)
            selection->RejectRaceStart();
    });

    GameObject& countdown = b.Panel("CountDown", {0, -200}, {420, 200});
    b.Label(countdown, "Text", {0.5f, 0.5f}, {0, 0}, {400, 180}, "GET READY", 72, kAccent);
    ui.countDownScreen = countdown;

    // Race information along the top.
    GameObject& cp_group =
        engine::ui::CreateUiObject(canvas.game_object(), "CheckpointUI", RectPlacement::Fill());
    GameObject& cp_arrow_group =
        engine::ui::CreateUiObject(canvas.game_object(), "CheckpointUI2", RectPlacement::Fill());
    ui.allCheckpointModeUI = {cp_group, cp_arrow_group};
    ui.checkpointsCollectedText =
        &b.Label(cp_group, "CheckpointCount", {1, 0}, {-180, 60}, {320, 70}, "0/0", 48,
                 Color::White(), TextAnchor::kMiddleRight);
    GameObject& parkour_group =
        engine::ui::CreateUiObject(canvas.game_object(), "ParkourUI", RectPlacement::Fill());
    ui.allParkoutUI = {parkour_group};
    GameObject& drift_group =
        engine::ui::CreateUiObject(canvas.game_object(), "DriftUI", RectPlacement::Fill());
    ui.allDriftModeUI = {drift_group};
    ui.Position_player =
        &b.Label(drift_group, "Position", {1, 0}, {-180, 130}, {320, 70}, "1/2", 48);
    auto& wrong = b.Label(drift_group, "WrongWay", {0.5f, 0}, {0, 220}, {700, 90}, "WRONG WAY!", 64,
                          {1, 0.2f, 0.2f, 1});
    ui.wrongSideDrift = &wrong.game_object();
    ui.timerText = &b.Label(canvas.game_object(), "Timer", {0.5f, 0}, {0, 60}, {600, 80}, "", 52);

    // Results and losses; each hands control back through the manager's own operations later.
    auto close = [](engine::Ref<GameObject> panel) {
        return [panel] {
            if (panel)
                panel->SetActive(false);
        };
    };
    engine::Ref<engine::ui::Text> line;
    GameObject& free_end = b.Prompt("RaceEndFreeRoam", "RACE COMPLETE", "OK", {}, &line);
    ui.raceEndPrompt_FreeRoam = free_end;
    ui.freeRoam_RewardTxt = line;
    ui.raceEndPrompt_Checkpoint =
        b.Prompt("RaceEndCheckpoint", "CHECKPOINT RACE COMPLETE", "OK", {});
    ui.raceEndPrompt_Parkour = b.Prompt("RaceEndParkour", "PARKOUR COMPLETE", "OK", {});
    ui.raceEndPrompt_Drift = b.Prompt("RaceEndDrift", "YOU WIN", "OK", {});
    ui.raceNextBTN_Checkpoint =
        &b.Button(*ui.raceEndPrompt_Checkpoint, "Next", {0, 60}, "NEXT", kAccent, {}).game_object();
    ui.raceNextBTN_Parkour =
        &b.Button(*ui.raceEndPrompt_Parkour, "Next", {0, 60}, "NEXT", kAccent, {}).game_object();
    ui.raceNextBTN_Drift =
        &b.Button(*ui.raceEndPrompt_Drift, "Next", {0, 60}, "NEXT", kAccent, {}).game_object();
    ui.checkpointLose_Screen = b.Prompt("CheckpointLose", "TIME UP", "OK", {}, &line);
    ui.CP_Level_num_failed_txt = line;
    ui.driftLose_Screen = b.Prompt("DriftLose", "YOU LOSE", "OK", {}, &line);
    ui.AI_Level_num_failed_txt = line;
    ui.freeRoamLose_Screen_CP = b.Prompt("FreeRoamLoseCP", "TIME UP", "OK", {});
    ui.freeRoamLose_Screen_Drift = b.Prompt("FreeRoamLoseDrift", "YOU LOSE", "OK", {});
    for (engine::Ref<GameObject> p :
         {ui.raceEndPrompt_FreeRoam, ui.raceEndPrompt_Checkpoint, ui.raceEndPrompt_Parkour,
          ui.raceEndPrompt_Drift, ui.checkpointLose_Screen, ui.driftLose_Screen,
          ui.freeRoamLose_Screen_CP, ui.freeRoamLose_Screen_Drift})
        if (auto* button = p->transform().Find("Button"))
            if (auto* c = button->GetComponent<engine::ui::Button>())
                c->on_click.Add(close(p));
    GameObject& cont = b.Panel("ContinueCP", {0, 200}, {500, 110});
    cont.SetActive(false);
    ui.continueRewarded_CP = cont;
    ui.continueRewarded_CP_FR = &b.Button(cont, "Continue", {0, 0}, "CONTINUE", kAccent, {});
    ui.speedTrapCompletePrompt = b.Prompt("SpeedTrapComplete", "SPEED TRAP BEATEN", "OK", {});
    ui.SpeedTrapFailedPrompt = b.Prompt("SpeedTrapFailed", "TOO SLOW", "OK", {});

    start.SetActive(false);
    countdown.SetActive(false);
    ui.ShowCheckpointUI(false);
    ui.ShowParkourUI(false);
    ui.ShowDriftUI(false);
    return ui;
}

}  // namespace content
