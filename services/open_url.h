#pragma once
// A link on a button: When its button is clicked opens its address, unless the address is empty.
// Addresses go through the app's opener, which takes only http, https and mailto.

#include <string>
#include <string_view>

#include "engine/component.h"

namespace services {

class Open_URL : public engine::Cloneable<Open_URL> {
public:
    /// The address to open (a scene value).
    std::string url;

    /// Opens url; bound to the click of the button on this object.
    void Open();

    void Awake() override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "Open_URL"; }
};

}  // namespace services
