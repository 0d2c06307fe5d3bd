/*
 * Runs the bike's four anchor references through a remap; camPosOffset is a plain vector and needs
 * none.
 */
#include "cameras/zelnor_camera_config.h"

#include "engine/scene/world.h"

namespace cameras {

void Zelnor_Camera_Config::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(defaultCamPoint);
    remap.Apply(camPanner);
    remap.Apply(internalCamPoint);
    remap.Apply(canvas3DPoint);
}

}  // namespace cameras
