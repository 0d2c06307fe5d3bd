/*
 * Ties a button's click to a link by operation name: Awake registers the name, and CallOperation
 * maps it back to Open.
 */
#include "services/url_button.h"

#include "engine/app_services.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/world.h"

namespace services {

void URL_Button::Awake() {
    if (auto* button = game_object().GetComponent<engine::ui::Button>())
        button->AddOperation(*this, "Open");
}

void URL_Button::Open() {
    if (auto* app = world().Get<engine::AppServices>())
        app->OpenUrl(url);
}

bool URL_Button::CallOperation(std::string_view name) {
    // Must match the name registered in Awake.
    if (name != "Open")
        return false;
    Open();
    return true;
}

}  // namespace services
