#include "hud/platforms.h"

#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace hud {

void Platforms::Update() {
    transform().local_position.z -= speed * world().time().delta();
}

}  // namespace hud
