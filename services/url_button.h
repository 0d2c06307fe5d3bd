#pragma once
// A link on a button: When its button is clicked opens its address as it is.
// Addresses go through the app's opener, which takes only http, https and mailto.

#include <string>
#include <string_view>

#include "engine/component.h"

namespace services {

class URL_Button : public engine::Cloneable<URL_Button> {
public:
    /// The address to open (a scene value).
    std::string url;

    /// Opens url; bound to the click of the button on this object.
    void Open();

    void Awake() override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "URL_Button"; }
};

}  // namespace services
