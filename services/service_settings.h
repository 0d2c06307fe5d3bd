#pragma once
// The app's service settings: how the advert network behaves, its ids and credentials, and the
// feedback and store addresses. The defaults below are the game's own values; a "services.json"
// in the data folder and the command line may change them.

#include <string>
#include <string_view>

namespace services {

/// How the advert network answers: every advert available, none available, or every advert
/// failing when it is shown.
enum class AdvertFill { kReady, kNone, kFail };

/// "ready", "none" or "fail"; false for anything else.
bool ParseAdvertFill(std::string_view text, AdvertFill& out);
std::string_view AdvertFillName(AdvertFill fill);

struct ServiceSettings {
    AdvertFill adverts = AdvertFill::kReady;
    /// Rewarded-video game id: seven digits.
    std::string gameID = "4217503";
    bool testMode = true;
    /// Interstitial network app credentials.
    std::string interstitialAppId = "wheelie-house-ads";
    std::string interstitialAppSignature = "9c2f41d07be35a68";
    /// Recipient of the feedback e-mail.
    std::string feedbackEmail = "feedback@wheelie-game.org";
    /// The store page; the app identifier is appended to it.
    std::string storePage = "https://store.wheelie-game.org/app/";

    /// The store page of this app.
    std::string StorePageUrl() const;
};

/// The file name of the settings file in the persistent data folder.
inline constexpr std::string_view kServiceSettingsFile = "services.json";

/// Applies the keys of a JSON object ("adverts", "gameID", "testMode", "interstitialAppId",
/// "interstitialAppSignature", "feedbackEmail", "storePage") over `out`. On a bad value returns
/// false with a one-line `error` and leaves `out` as it was.
bool ReadServiceSettings(std::string_view json_text, ServiceSettings& out, std::string& error);

}  // namespace services
