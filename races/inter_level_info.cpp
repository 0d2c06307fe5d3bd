#include "races/inter_level_info.h"

#include "engine/scene/world.h"

namespace races {

// The first holder stays for the whole run; later ones (a scene loaded again) remove themselves.
void InterLevelInfo::Awake() {
    engine::PublishSingleInstance(instance, *this);
}

}  // namespace races
