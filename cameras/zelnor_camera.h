#pragma once
// The race camera rig that follows the rider's bike.

#include <string_view>

#include "engine/component.h"

namespace cameras {

class Zelnor_Camera : public engine::Cloneable<Zelnor_Camera> {
public:
    std::string_view type_name() const override { return "Zelnor_Camera"; }
};

}  // namespace cameras
