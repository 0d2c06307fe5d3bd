#pragma once
// Headless UI fixture: a world with a scripted input source feeding the UI system, a 1920×1080
// window and one screen canvas. Time is stepped explicitly with Frame().

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widget_factory.h"

namespace wheelie_test {

// Plays queued input into the world at the start of the next frame, like a device would.
class ScriptedInput : public engine::Subsystem {
public:
    explicit ScriptedInput(engine::World& w) : world_(w) {}
    void Queue(std::function<void(engine::Input&)> fn) { queue_.push_back(std::move(fn)); }
    void BeginFrame() override {
        auto q = std::move(queue_);
        queue_.clear();
        for (auto& fn : q) fn(world_.input());
    }

private:
    engine::World& world_;
    std::vector<std::function<void(engine::Input&)>> queue_;
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        input = &world.Provide(std::make_unique<ScriptedInput>(world));
        std::string error;
        auto system = engine::ui::UiSystem::Create(world, &error);
        ASSERT_TRUE(system) << error;
        ui = &world.Provide(std::move(system));
        world.input().SetScreenSize({1920, 1080});
        canvas = &engine::ui::CreateCanvas(world);
    }

    engine::GameObject& root() { return canvas->game_object(); }
    void Pointer(int id, engine::PointerPhase phase, engine::Vec2 p) {
        input->Queue([=](engine::Input& in) { in.PushPointer({id, phase, p}); });
    }
    void Down(int id, engine::Vec2 p) { Pointer(id, engine::PointerPhase::kDown, p); }
    void Move(int id, engine::Vec2 p) { Pointer(id, engine::PointerPhase::kMove, p); }
    void Up(int id, engine::Vec2 p) { Pointer(id, engine::PointerPhase::kUp, p); }
    /// Presses a key for one frame (released the frame after).
    void PressKey(engine::Key k) {
        input->Queue([=](engine::Input& in) { in.SetKey(k, true); });
        Frame();
        input->Queue([=](engine::Input& in) { in.SetKey(k, false); });
    }
    void Frame() { world.Frame(1.0f / 60.0f); }
    void Tap(int id, engine::Vec2 p) {
        Down(id, p);
        Frame();
        Up(id, p);
        Frame();
    }

    engine::World world;
    ScriptedInput* input = nullptr;
    engine::ui::UiSystem* ui = nullptr;
    engine::ui::Canvas* canvas = nullptr;
};

}  // namespace wheelie_test
