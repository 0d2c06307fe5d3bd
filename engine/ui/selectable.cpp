/*
 * Finds the graphic that shows a widget's state and writes the state's colour as a separate tint.
 */
#include "engine/ui/selectable.h"

#include "engine/scene/game_object.h"

namespace engine::ui {

Graphic* Selectable::graphic() const {
    if (Graphic* g = target_graphic.get())
        return g;
    return game_object().GetComponent<Graphic>();
}

void Selectable::ApplyTint(bool selected) {
    Graphic* g = graphic();
    if (!g)
        return;
    // The order ranks the states: disabled beats pressed, and pressed beats selected.
    Color c = !IsInteractable() ? colors.disabled
              : pressed()       ? colors.pressed
              : selected        ? colors.highlighted
                                : colors.normal;
    g->SetStateTint(c);
}

}  // namespace engine::ui
