/*
 * Counts game time down and loads the garage when it runs out, unless startup was set first by an
 * answer or by an earlier instance.
 */
#include "services/start_promp.h"

#include <string>

#include "engine/game_object.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/world.h"

namespace services {

bool StartPromp::startup = false;

namespace {
constexpr const char* kSplashKey = "Splashads";
}

void StartPromp::Start() {
    auto* store = world().Get<engine::KeyValueStore>();
    engine::Log::Info("Splash:" + std::to_string(store ? store->GetInt(kSplashKey) : 0));
    if (splashScreen)
        splashScreen->SetActive(!startup);
}

void StartPromp::Update() {
    if (timer >= 0)
        timer -= world().time().delta();
    // Setting startup in this same pass keeps later frames from requesting the load again; with
    // timer at 10 and steps of 0.5 s, the twentieth update gets here.
    if (timer <= 0 && !startup) {
        world().LoadSceneAsync(kGarageScene);
        timer = 0;
        startup = true;
        if (auto* store = world().Get<engine::KeyValueStore>())
            store->SetInt(kSplashKey, 1);
    }
}

// Returns the stored mark to 0, so the 1 written on timeout does not outlive this object.
void StartPromp::OnDestroy() {
    if (auto* store = world().Get<engine::KeyValueStore>())
        store->SetInt(kSplashKey, 0);
}

void StartPromp::Nothanks() {
    startup = true;
}
void StartPromp::Yes_sure() {
    startup = true;
}

bool StartPromp::CallOperation(std::string_view name) {
    if (name == "Nothanks")
        Nothanks();
    else if (name == "Yes_sure")
        Yes_sure();
    else
        return false;
    return true;
}

}  // namespace services
