/*
 * Reads the settings JSON into a working copy and assigns it to the caller only when every check
 * passes. A missing key keeps the value already in out, so a file may override a single setting,
 * and kept values are checked as well. Unknown keys are ignored.
 */
#include "services/service_settings.h"

#include <algorithm>
#include <cctype>

#include "engine/app_services.h"
#include "engine/json.h"
#include "engine/url_opener.h"

namespace services {

bool ParseAdvertFill(std::string_view text, AdvertFill& out) {
    // A new AdvertFill value must be added here as well as in AdvertFillName, or its name will not
    // parse.
    for (AdvertFill fill : {AdvertFill::kReady, AdvertFill::kNone, AdvertFill::kFail}) {
        if (text == AdvertFillName(fill)) {
            out = fill;
            return true;
        }
    }
    return false;
}

std::string_view AdvertFillName(AdvertFill fill) {
    switch (fill) {
        case AdvertFill::kReady:
            return "ready";
        case AdvertFill::kNone:
            return "none";
        case AdvertFill::kFail:
            return "fail";
    }
    return "ready";
}

std::string ServiceSettings::StorePageUrl() const {
    return storePage + std::string(engine::AppServices::identifier());
}

bool ReadServiceSettings(std::string_view json_text, ServiceSettings& out, std::string& error) {
    // The false turns parse exceptions off; malformed text then gives a value that is not an
    // object and fails the next test.
    engine::Json j = engine::Json::parse(json_text, nullptr, false);
    if (!j.is_object()) {
        error = "the service settings are not a JSON object";
        return false;
    }
    ServiceSettings s = out;
    // A missing key counts as success and leaves the field alone; only a value of the wrong type
    // fails.
    auto text = [&](const char* key, std::string& field) {
        auto it = j.find(key);
        if (it == j.end())
            return true;
        if (!it->is_string()) {
            error = std::string("service setting ") + key + " needs a text";
            return false;
        }
        field = it->get<std::string>();
        return true;
    };
    // Starts from the current name, so a missing "adverts" key parses back to the same value.
    std::string fill = std::string(AdvertFillName(s.adverts));
    if (!text("adverts", fill) || !text("gameID", s.gameID) ||
        !text("interstitialAppId", s.interstitialAppId) ||
        !text("interstitialAppSignature", s.interstitialAppSignature) ||
        !text("feedbackEmail", s.feedbackEmail) || !text("storePage", s.storePage))
        return false;
    if (!ParseAdvertFill(fill, s.adverts)) {
        error = "service setting adverts is ready, none or fail, not '" + fill + "'";
        return false;
    }
    if (auto it = j.find("testMode"); it != j.end()) {
        if (!it->is_boolean()) {
            error = "service setting testMode needs true or false";
            return false;
        }
        s.testMode = it->get<bool>();
    }
    if (s.gameID.size() != 7 || !std::all_of(s.gameID.begin(), s.gameID.end(), [](unsigned char c) {
            return std::isdigit(c) != 0;
        })) {
        error = "service setting gameID needs seven digits, not '" + s.gameID + "'";
        return false;
    }
    // Both addresses are opened as they are: refuse here what the opener would refuse later.
    if (s.feedbackEmail.empty() || !engine::IsOpenableAddress("mailto:" + s.feedbackEmail)) {
        error = "service setting feedbackEmail is not an e-mail address: '" + s.feedbackEmail + "'";
        return false;
    }
    const bool web = s.storePage.rfind("https://", 0) == 0 || s.storePage.rfind("http://", 0) == 0;
    if (!web || !engine::IsOpenableAddress(s.StorePageUrl())) {
        error =
            "service setting storePage needs an http or https address, not '" + s.storePage + "'";
        return false;
    }
    out = std::move(s);
    return true;
}

}  // namespace services
