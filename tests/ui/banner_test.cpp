// The cross-promotion banner's picture request gives up on a server that never answers, so the
// routine that waits for it ends instead of hanging on for ever.
#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "../resources/LocalHttpServer.h"
#include "engine/core/GameObject.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Button.h"
#include "engine/render/Image.h"
#include "ui/windows/BannerUI.h"
#include "ui/windows/UiServices.h"

namespace {

class Feed : public game::IBannerSource {
public:
    std::string url;
    bool BannerIsInit() override { return true; }
    bool CanShowBanner() override { return true; }
    // The JSON is built on each call, so `url` can be filled in once the server's address is
    // known.
    std::string GetBannerData() override { return nlohmann::json{{"icon_image_path", url}}.dump(); }
    void ClickBanner(const std::string&) override {}
};

class BannerTest : public EngineTest {
protected:
    void TearDown() override {
        // Requests still in flight are dropped before the engine is taken down.
        engine::WebRequest::AbortAll();
        game::UiServices::SetBanner(nullptr);
        EngineTest::TearDown();
    }
};

TEST_F(BannerTest, SilentServerEndsTheBannerRequest) {
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    const auto root = dataDir / "server";
    std::filesystem::create_directories(root);
    std::ofstream(root / "banner.png") << "never sent";
    restest::LocalHttpServer http(root, 30);
    ASSERT_TRUE(http.ok());
    http.SetFault("/banner.png", restest::LocalHttpServer::Fault::NoAnswer);
    Feed feed;
    feed.url = http.base() + "/banner.png";
    game::UiServices::SetBanner(&feed);
    engine::GameObject* go = engine::GameObject::CreateUI("Banner");
    // Kept inactive while it is assembled, so that the button and the one-second stall limit are
    // in place before the banner component wakes.
    go->SetActive(false);
    go->AddComponent<engine::Image>();
    auto* button = go->AddComponent<engine::Button>();
    auto* banner = go->AddComponent<game::BannerUI>();
    banner->clickBtn = button;
    banner->stallSeconds = 1;
    go->SetActive(true);
    engine::LogCapture cap;
    // The stall is measured against a real server that stays silent, so the loop waits on the wall
    // clock and sleeps between frames. Twenty seconds only bounds a run in which the message never
    // comes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!cap.ContainsSubstring("BannerLoadFail:") && std::chrono::steady_clock::now() < end) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The loop can also end on its time limit, so this check decides the result. The 1 in the text
    // is stallSeconds.
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "BannerLoadFail:No data received for 1 seconds"));
}

}  // namespace
