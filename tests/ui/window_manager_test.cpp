// The window manager: opening by name, re-opening, closing and dropping, the back key, broadcasts,
// parents, failures, drawing order, and the adapters the root, the scene flow and the battle use.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "WindowTestUtil.h"
#include "engine/core/Transform.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "ui/windows/BattleLoading.h"
#include "ui/windows/BattleScoreUI.h"
#include "ui/windows/BattleUI.h"
#include "ui/windows/LoginUI.h"
#include "ui/windows/ResLoadingUI.h"
#include "ui/windows/UIAdapters.h"
#include "ui/windows/WarningUI.h"

namespace {

using engine::LogLevel;
using game::UIObject;

// A window class that counts its hooks, for templates written by the tests.
class ProbeUI : public UIObject {
public:
    // One log shared by all instances, because the manager builds the windows from templates and a
    // test gets hold of one only after OnOpen has run. Entries of several windows stand in call
    // order, and SetUp empties the log before each test.
    static inline std::vector<std::string> log;
    bool throwOnClose = false;
    void OnOpen(const game::UIParam& p) override {
        // The pointer form of any_cast gives null instead of throwing when the parameter is empty
        // or holds another type: an int 1 logs "open 1", an empty parameter "open -".
        const int* v = std::any_cast<int>(&p);
        log.push_back("open " + (v ? std::to_string(*v) : std::string("-")));
    }
    void OnShow(bool show) override { log.push_back(show ? "show" : "hide"); }
    void OnUpdate() override { log.push_back("update"); }
    void OnClose() override {
        log.push_back("close");
        if (throwOnClose) throw std::runtime_error("boom");
    }
    void OnEvent(game::UIEventType, const game::UIParam&) override { log.push_back("event " + gameObject()->name); }
};

// Swaps the game's content for small templates written to the test's data folder, so each test
// knows exactly which components and settings its windows have.
class WindowManagerTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ProbeUI::log.clear();
        // The templates name their component by this string, so the class has to be registered
        // before the first of them is opened.
        engine::ComponentRegistry::Register<ProbeUI>("ProbeUI");
        content = dataDir / "content";
        // An ofstream does not create missing folders and fails silently, so the path must exist
        // before the first Write.
        std::filesystem::create_directories(content / "Resources/Prefab/UI");
        Write("Probe", true);
        Write("Probe2", true);
        Write("Sticky", false);
        // A template that loads but carries no window class, for the failure where the object
        // exists and there is nothing to open.
        std::ofstream(content / "Resources/Prefab/UI/Plain.json")
            << R"({"root": {"name": "Plain", "rect": {}, "components": [{"type": "Image"}]}})";
        engine::Paths::SetContentPath(content.string());
    }
    // The name becomes both the file name and the root object's name, so draw commands can be told
    // apart by it. The stream is a temporary that closes at the end of the statement, so the file
    // is complete before a following Open reads it.
    void Write(const std::string& name, bool keyClose) {
        std::ofstream(content / ("Resources/Prefab/UI/" + name + ".json"))
            << R"({"root": {"name": ")" << name
            << R"(", "rect": {}, "components": [{"type": "Canvas"}, {"type": "ProbeUI", "settings": {"isKeyClose": )"
            << (keyClose ? "true" : "false") << R"(}}]}})";
    }
    std::filesystem::path content;
};

TEST_F(WindowManagerTest, OpenTwiceShowsTheSameWindowWithoutOpeningAgain) {
    UIObject* a = ui->Open("Probe", 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Window()->Resource(), "Prefab/UI/Probe");
    EXPECT_NE(a->Canvas(), nullptr);
    a->gameObject()->SetActive(false);
    UIObject* b = ui->Open("Probe", 2);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a->gameObject()->activeSelf());
    // The first Open logs only "open 1". The "show" comes from the second one, which brings the
    // hidden object back and does not hand its parameter 2 to OnOpen.
    EXPECT_EQ(ProbeUI::log, (std::vector<std::string>{"open 1", "show"}));
    EXPECT_EQ(ui->windows.size(), 1u);
}

TEST_F(WindowManagerTest, CloseThenReopenInOneFrameMakesAFreshWindow) {
    UIObject* a = ui->Open("Probe", 1);
    int fired = 0;
    a->OnUIClose.AddListener([&](UIObject* o) { fired += o == a; });
    engine::Ref<UIObject> aRef(a);
    ui->Close("Probe");
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(ui->Find("Probe")->HasOpen());
    EXPECT_EQ(ui->Find("Probe")->Obj(), nullptr) << "found, closed, not yet dropped";
    UIObject* b = ui->Open("Probe", 2);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // The closed entry stays listed beside the new one until the next step, so one name can have
    // two entries and whoever walks the list has to check HasOpen.
    EXPECT_EQ(ui->Finds("Probe").size(), 2u);
    Step();
    ASSERT_EQ(ui->windows.size(), 1u);
    EXPECT_EQ(ui->Find("Probe")->Obj(), b);
    EXPECT_FALSE(aRef) << "the instance went back to the resource set";
    EXPECT_EQ(fired, 1) << "the notification fires once, also when the object is destroyed";
    EXPECT_EQ(ProbeUI::log.front(), "open 1");
    EXPECT_EQ(ProbeUI::log[1], "close");
    EXPECT_EQ(ProbeUI::log[2], "open 2");
}

TEST_F(WindowManagerTest, BackKeyClosesTheEarliestKeyClosableWindowOnePerPress) {
    // Opened first and still passed over below: the earliest window means the earliest among those
    // with isKeyClose.
    ui->Open("Sticky");
    UIObject* first = ui->Open("Probe");
    UIObject* second = ui->Open("Probe2");
    // The order matters: the backend gets the key, Frame takes it in as input, and only then can
    // Update see the press.
    backend->KeyDown(engine::KeyCode::Escape);
    eng->Frame();
    ui->Update();
    EXPECT_TRUE(first->HasClose());
    EXPECT_FALSE(ui->Find("Probe")->HasOpen());
    EXPECT_TRUE(ui->Find("Probe2")->HasOpen());
    backend->KeyUp(engine::KeyCode::Escape);
    eng->Frame();
    backend->KeyDown(engine::KeyCode::Escape);
    eng->Frame();
    ui->Update();
    EXPECT_FALSE(second->Window()->HasOpen());
    EXPECT_TRUE(ui->Find("Sticky")->HasOpen()) << "a window without isKeyClose stays";
    // Probe, closed by the first press, was dropped in the second Update; Probe2, closed in that
    // same Update, is still listed. With Sticky that makes two.
    ASSERT_EQ(ui->windows.size(), 2u);

    // Where the back key is off (not the phone build), the key does nothing.
    ui->backKeyEnabled = false;
    Write("Probe3", true);
    ui->Open("Probe3");
    backend->KeyUp(engine::KeyCode::Escape);
    eng->Frame();
    backend->KeyDown(engine::KeyCode::Escape);
    eng->Frame();
    ui->Update();
    EXPECT_TRUE(ui->Find("Probe3")->HasOpen());
}

TEST_F(WindowManagerTest, UpdateRunsOpenWindowsAndBroadcastGoesFromTheLast) {
    ui->BoradCast(game::UIEventType::Refresh);  // nothing open: nothing happens
    // Event entries carry the object's name, so the renaming shows which window got the broadcast.
    // The "update" entries carry none and are only counted.
    ui->Open("Probe")->gameObject()->name = "A";
    ui->Open("Probe2")->gameObject()->name = "B";
    ProbeUI::log.clear();
    ui->Update();
    EXPECT_EQ(ProbeUI::log, (std::vector<std::string>{"update", "update"}));
    ProbeUI::log.clear();
    ui->Close("Probe");
    ProbeUI::log.clear();
    ui->BoradCast(game::UIEventType::Refresh);
    EXPECT_EQ(ProbeUI::log, (std::vector<std::string>{"event B"})) << "skips the closed window";
}

TEST_F(WindowManagerTest, FailuresLeaveNothingOpen) {
    engine::LogCapture cap;
    EXPECT_EQ(ui->Open("Missing"), nullptr);
    EXPECT_EQ(ui->Open("Plain", 7), nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Open [Plain] error! param:7 "));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "not find instance [Prefab/UI/Missing]"));
    // Each failed Open leaves an entry behind, which the next Update removes just as it does a
    // closed window's.
    EXPECT_EQ(ui->windows.size(), 2u);
    ui->Update();
    EXPECT_TRUE(ui->windows.empty());

    // A window whose OnClose throws is still closed and dropped.
    auto* probe = static_cast<ProbeUI*>(ui->Open("Probe"));
    probe->throwOnClose = true;
    probe->Close();
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "[Probe] Destroy error!msg:boom"));
    Step();
    EXPECT_TRUE(ui->windows.empty());

    // An object that no window opened logs nothing when a close subscriber throws as it goes.
    engine::LogCapture quiet;
    auto* loose = engine::GameObject::CreateUI("Loose")->AddComponent<ProbeUI>();
    loose->OnUIClose.AddListener([](UIObject*) { throw std::runtime_error("boom"); });
    engine::Object::DestroyImmediate(loose->gameObject());
    // Asked of the second capture, because the first already holds the "Destroy error" line from
    // Probe.
    EXPECT_FALSE(quiet.ContainsSubstring("Destroy error"));
}

TEST_F(WindowManagerTest, ParentsAndSceneChanges) {
    auto* holderA = engine::GameObject::CreateUI("A");
    auto* holderB = engine::GameObject::CreateUI("B");
    // Off the origin, so the zero local position checked below shows that the window was placed
    // afresh under its new parent; keeping its place on screen would give another value.
    holderB->rectTransform()->anchoredPosition = {50, 60};
    UIObject* w = ui->Open("Probe", {}, &holderA->transform());
    EXPECT_EQ(w->transform().parent(), &holderA->transform());
    w->rectTransform()->anchoredPosition = {5, 5};
    ui->Open("Probe", {}, &holderA->transform());
    EXPECT_EQ(w->rectTransform()->anchoredPosition.x, 5) << "the same parent moves nothing";
    ui->Open("Probe", {}, &holderB->transform());
    EXPECT_EQ(w->transform().parent(), &holderB->transform());
    EXPECT_EQ(w->transform().localPosition().x, 0);
    EXPECT_EQ(w->transform().localPosition().y, 0);

    // The scene going away takes the window with it; the manager drops it at its next step.
    int fired = 0;
    w->OnUIClose.AddListener([&](UIObject*) { ++fired; });
    // The window is a child of holderB and is destroyed with it during the frame. Its close
    // notification then comes from the destruction, without a call to Close.
    engine::Object::Destroy(holderB);
    eng->Frame();
    EXPECT_EQ(fired, 1);
    ui->Update();
    EXPECT_TRUE(ui->windows.empty());
}

TEST_F(WindowManagerTest, LaterWindowsDrawOverEarlierOnesAtTheSameOrder) {
    // The Probe templates hold a Canvas but nothing to draw, so each window gets one Image. That
    // makes exactly two draw commands, and the last in the list is drawn on top.
    ui->Open("Probe2")->gameObject()->AddComponent<engine::Image>();
    UIObject* top = ui->Open("Probe");
    top->gameObject()->AddComponent<engine::Image>();
    Step();
    auto& cmds = backend->presented().commands;
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds.back().objectPath, "Probe");
    // A lower sorting order puts the newer window underneath.
    top->Canvas()->sortingOrder = -1;
    Step();
    EXPECT_EQ(backend->presented().commands.front().objectPath, "Probe");
}

// The game's own templates through the adapters.
class AdapterTest : public WindowTest {};

TEST_F(AdapterTest, RootFlowAndBattleAdaptersDriveTheWindows) {
    game::UIRootWindows root;
    root.Open("LoginUI");
    root.SetLoginProgress(3, 4);
    auto* login = ui->FindUIObject<game::LoginUI>("LoginUI");
    ASSERT_NE(login, nullptr);
    EXPECT_FLOAT_EQ(login->targetProcess, 0.75f);
    root.Update();
    // The target jumps to 3 / 4 = 0.75 at once, while one Update brings the current value from 0
    // to 0.075, a tenth of it.
    EXPECT_FLOAT_EQ(login->curProcess, 0.075f);

    game::UIPlayerFlow flow;
    flow.OpenResLoading();
    flow.ShowResLoadingProgress(0.5f);
    auto* res = ui->FindUIObject<game::ResLoadingUI>("ResLoadingUI");
    ASSERT_NE(res, nullptr);
    EXPECT_FLOAT_EQ(res->loadImg->fillAmount(), 0.5f);
    flow.CloseResLoading();
    EXPECT_FALSE(ui->Find("ResLoadingUI")->HasOpen());
    int entered = 0, closed = 0;
    flow.OpenBattleLoading([&] { ++entered; });
    ASSERT_NE(ui->FindUIObject<game::BattleLoading>("BattleLoading"), nullptr);
    flow.OpenWarning("Could not download song!", [&] { ++closed; });
    auto* warning = ui->FindUIObject<game::WarningUI>("WarningUI");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->warningTxt->text(), "Could not download song!");
    warning->OnCloseClick();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ui->Find("WarningUI")->HasOpen());
    // The entry action comes from the frames, not from opening the window; a count above 1 would
    // show it repeating in later frames.
    Step(200);
    EXPECT_EQ(entered, 1) << "the loading bar runs its entry step once";

    game::UIBattleWindows battle;
    EXPECT_EQ(battle.GetBattleUI(), nullptr);
    battle.Open("BattleUI");
    battle.Open("BattleScoreUI");
    EXPECT_EQ(battle.GetBattleUI(), ui->FindUIObject<game::BattleUI>("BattleUI"));
    EXPECT_EQ(battle.GetBattleScoreUI(), ui->FindUIObject<game::BattleScoreUI>("BattleScoreUI"));
    battle.Close("BattleUI");
    // The getter gives null right after Close, with no step in between, just as it did before the
    // window was opened, so callers have to check the result.
    EXPECT_EQ(battle.GetBattleUI(), nullptr);
}

TEST_F(AdapterTest, BackKeyOnTheWarningRunsItsCloseActionOnce) {
    game::UIPlayerFlow flow;
    int closed = 0;
    flow.OpenWarning("Could not download song!", [&] { ++closed; });
    ASSERT_TRUE(ui->Find("WarningUI")->HasOpen());
    for (int press = 0; press < 2; ++press) {
        backend->KeyDown(engine::KeyCode::Escape);
        eng->Frame();
        ui->Update();
        backend->KeyUp(engine::KeyCode::Escape);
        eng->Frame();
    }
    EXPECT_EQ(closed, 1) << "the back key leads where the close button does, once";
    // Find gives null once the closed entry has been dropped, hence the check before HasOpen.
    EXPECT_FALSE(ui->Find("WarningUI") && ui->Find("WarningUI")->HasOpen());
}

TEST_F(AdapterTest, ALastingWarningOutlivesTheSceneItOpenedIn) {
    engine::GameObject* keeper = engine::GameObject::Create("Root");
    // Keeps this object across scene loads. A window parented under it through lastingRoot shares
    // that life, while the other warning goes with its scene.
    keeper->DontDestroyOnLoad();
    game::UIPlayerFlow flow;
    flow.lastingRoot = &keeper->transform();
    flow.OpenLastingWarning("Progress cannot be saved: disk full");
    // Same template, opened while the first warning is still up. The checks below expect the first
    // one's text, so this call must not reuse or overwrite that window.
    flow.OpenWarning("Could not download song!", [] {});
    engine::SceneManager::RegisterScene("Elsewhere", [](engine::Scene&) {});
    engine::SceneManager::LoadSceneAsync("Elsewhere");
    Step(3);
    // Without this check the test could pass merely because the old scene was still there.
    ASSERT_EQ(engine::SceneManager::ActiveSceneName(), "Elsewhere");
    auto* lasting = ui->FindUIObject<game::WarningUI>("WarningUI");
    ASSERT_NE(lasting, nullptr) << "the save warning went with the scene";
    EXPECT_EQ(lasting->warningTxt->text(), "Progress cannot be saved: disk full");
    EXPECT_EQ(ui->Finds("WarningUI").size(), 1u) << "the other warning belonged to the scene";
}

}  // namespace
