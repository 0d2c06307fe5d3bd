#include "cameras/finish_camera.h"
