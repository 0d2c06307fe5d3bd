/*
 * Scales speed by frame time: 10 over 0.02 seconds takes 0.2 off z.
 */
#include "hud/platforms.h"

#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace hud {

void Platforms::Update() {
    engine::Vec3 p = transform().local_position();
    p.z -= speed * world().time().delta();
    transform().SetLocalPosition(p);
}

}  // namespace hud
