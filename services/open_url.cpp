/*
 * Attaches itself by operation name to the button on its own object, so a click returns through
 * CallOperation to Open. The name "Open" must match in both places.
 */
#include "services/open_url.h"

#include "engine/app_services.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/world.h"

namespace services {

void Open_URL::Awake() {
    if (auto* button = game_object().GetComponent<engine::ui::Button>())
        button->AddOperation(*this, "Open");
}

void Open_URL::Open() {
    if (url.empty())
        return;
    if (auto* app = world().Get<engine::AppServices>())
        app->OpenUrl(url);
}

bool Open_URL::CallOperation(std::string_view name) {
    if (name != "Open")
        return false;
    Open();
    return true;
}

}  // namespace services
