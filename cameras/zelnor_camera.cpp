#include "cameras/zelnor_camera.h"
