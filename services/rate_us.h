#pragma once
// The rating prompt's star images and the two pictures they show; the prompt's logic (how many
// stars are gold) belongs to the screen that owns the prompt.

#include <array>
#include <memory>

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class Texture;
}
namespace engine::ui {
class Image;
}

namespace services {

class RateUs : public engine::Cloneable<RateUs> {
public:
    /// The five star images, left to right; any may be empty.
    std::array<engine::Ref<engine::ui::Image>, 5> stars;
    /// A chosen star and an unchosen one.
    std::shared_ptr<engine::Texture> GoldStar;
    std::shared_ptr<engine::Texture> blankStar;

    std::string_view type_name() const override { return "RateUs"; }
};

}  // namespace services
