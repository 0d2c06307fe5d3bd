#include "cameras/bike_camera.h"

#include "engine/game_object.h"
#include "vehicle/bike_control.h"

namespace cameras {

void BikeCamera::ChangerBikeTarget(vehicle::BikeControl& bike) {
    target = &bike.game_object();
    bikeScript = &bike;
}

}  // namespace cameras
