// The two link buttons and the service settings that hold the addresses they open.
#include <gtest/gtest.h>

#include "engine/app_services.h"
#include "engine/ui/button.h"
#include "engine/ui/widget_factory.h"
#include "engine/url_opener.h"
#include "engine/world.h"
#include "services/open_url.h"
#include "services/service_settings.h"
#include "services/url_button.h"

namespace {

// Gives the world an opener that records addresses instead of opening them. The world's
// AppServices owns it, and `opener` is only a view for the checks.
struct LinksTest : ::testing::Test {
    engine::World world;
    engine::RecordingUrlOpener* opener = nullptr;
    void SetUp() override {
        auto owned = std::make_unique<engine::RecordingUrlOpener>();
        opener = owned.get();
        world.Provide(
            std::make_unique<engine::AppServices>(engine::AppFolders{}, std::move(owned), [] {}));
    }
    // Builds a button whose object also carries the given link component, so one helper serves
    // both link types. The address is set while the batch is still open, before the caller can
    // press the button.
    template <class Link>
    engine::ui::Button& Button(const std::string& url) {
        engine::World::BuildBatch batch(world);
        auto& canvas = world.CreateObject("Canvas");
        auto& button = engine::ui::CreateButton(canvas, "Link", {}, "Open");
        button.game_object().AddComponent<Link>().url = url;
        return button;
    }
};

TEST_F(LinksTest, ClickingOpensTheAddressThroughTheAppOpener) {
    Button<services::Open_URL>("https://store.wheelie-game.org/app/x").Press();
    Button<services::URL_Button>("mailto:feedback@wheelie-game.org").Press();
    EXPECT_EQ(opener->opened(), (std::vector<std::string>{"https://store.wheelie-game.org/app/x",
                                                          "mailto:feedback@wheelie-game.org"}));
}

// Both link types get an empty address, and the last one a scheme that must not be opened. One
// check at the end covers all three presses.
TEST_F(LinksTest, EmptyOrForeignAddressesOpenNothing) {
    Button<services::Open_URL>("").Press();
    Button<services::URL_Button>("").Press();  // refused by the opener's check
    Button<services::URL_Button>("file:///etc/passwd").Press();
    EXPECT_TRUE(opener->opened().empty());
}

TEST(ServiceSettings, DefaultsAreValidAndTheFileOverridesThem) {
    services::ServiceSettings s;
    std::string error;
    // An empty object is valid and keeps each default, so the store address below is built from
    // defaults alone.
    ASSERT_TRUE(services::ReadServiceSettings("{}", s, error)) << error;
    EXPECT_EQ(s.StorePageUrl(), "https://store.wheelie-game.org/app/com.wheelie.game");
    // Reads into the same `s`, so the new values must replace the ones already there.
    ASSERT_TRUE(services::ReadServiceSettings(
        R"({"adverts": "fail", "gameID": "7654321", "testMode": false, "feedbackEmail": "a@b.org"})",
        s, error))
        << error;
    EXPECT_EQ(s.adverts, services::AdvertFill::kFail);
    EXPECT_EQ(s.gameID, "7654321");
    EXPECT_FALSE(s.testMode);
    EXPECT_EQ(s.feedbackEmail, "a@b.org");
}

// Each text has a single fault, and the error has to contain the given fragment, not match it in
// full. The two bad gameIDs differ in kind: "12345" is too short, while "12a4567" has the right
// length but holds a letter.
TEST(ServiceSettings, BadValuesAreRefusedAndChangeNothing) {
    struct Case {
        const char* json;
        const char* fragment;
    };
    const Case cases[] = {
        {"[1]", "not a JSON object"},
        {"{", "not a JSON object"},
        {R"({"adverts": "sometimes"})", "ready, none or fail"},
        {R"({"adverts": 1})", "adverts needs a text"},
        {R"({"gameID": "12345"})", "seven digits"},
        {R"({"gameID": "12a4567"})", "seven digits"},
        {R"({"testMode": "yes"})", "true or false"},
        {R"({"feedbackEmail": "me and you"})", "not an e-mail address"},
        {R"({"feedbackEmail": ""})", "not an e-mail address"},
        {R"({"storePage": "ftp://store.wheelie-game.org/"})", "http or https"},
        {R"({"storePage": "https://a b/"})", "http or https"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so a value that slipped through in one cannot affect the next.
        services::ServiceSettings s;
        std::string error;
        EXPECT_FALSE(services::ReadServiceSettings(c.json, s, error)) << c.json;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.json << ": " << error;
        // Compared with a default object: a refused text must leave the settings as they were
        // before the call.
        EXPECT_EQ(s.gameID, services::ServiceSettings{}.gameID);
        EXPECT_EQ(s.adverts, services::AdvertFill::kReady);
    }
}

}  // namespace
