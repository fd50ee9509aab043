#include "game/GameMain.h"

#include "app/InternetMgr.h"
#include "app/SingletonMgr.h"
#include "game/InternalPushMgr.h"
#include "battle_view/QualitySetter.h"
#include "engine/assets/Resources.h"
#include "engine/audio/PlayerOffsets.h"
#include "engine/core/Transform.h"
#include "engine/render/Canvas.h"
#include "engine/render/Text.h"
#include "engine/system/PlayerSettings.h"
#include "battle_view/TempFPS.h"
#include "ui/windows/FocusNavigator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/EventSystem.h"
#include "engine/system/Device.h"
#include "engine/system/Paths.h"
#include "progress/PlayerDataMgr.h"
#include "resources/BResources.h"
#include "resources/BResourcesTextSource.h"
#include "resources/InstallCheck.h"
#include "resources/ResLoadMgr.h"
#include "resources/ResourceMgr.h"
#include "resources/RoutineHost.h"
#include "resources/SongDownloadCheck.h"
#include "resources/VersionContorller.h"
#include "services/AdsMgr.h"
#include "services/PlayerDataStatsInfo.h"
#include "services/StatsMgr.h"
#include "songimport/InGameImport.h"
#include "songimport/LocalSongStore.h"
#include "tables/TableMgr.h"
#include "ui/windows/UIAdapters.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/UiServices.h"

namespace game {

GameMain* GameMain::singleton = nullptr;

namespace {
// The banner window reads the cross-promotion service through this.
class InternalPushBanner : public IBannerSource {
public:
    bool BannerIsInit() override { return InternalPushMgr::singleton() && InternalPushMgr::singleton()->BannerIsInit; }
    bool CanShowBanner() override { return InternalPushMgr::singleton() && InternalPushMgr::singleton()->CanShowBanner(); }
    std::string GetBannerData() override {
        return InternalPushMgr::singleton() ? InternalPushMgr::singleton()->GetBannerData() : std::string("{}");
    }
    void ClickBanner(const std::string& json) override {
        if (InternalPushMgr::singleton()) InternalPushMgr::singleton()->ClickBanner(json);
    }
};
InternalPushBanner g_banner;
}  // namespace

GameMain::GameMain() = default;

GameMain::~GameMain() {
    InstallCheck::Join();
    // The scene flow must not call into windows that go with this object.
    if (playerDataMgr_) playerDataMgr_->SetFlowPorts(nullptr, nullptr, {});
    auto& ui = UiServices::Defaults();
    ui.enterGame = nullptr;
    ui.needDownload = nullptr;
    ui.damaged = nullptr;
    ui.download = nullptr;
    ui.removeLocalSong = nullptr;
    UiServices::SetBanner(nullptr);
    if (singleton == this) singleton = nullptr;
    if (RoutineHost::Get() == this) RoutineHost::SetRoot(nullptr);
}

void GameMain::Awake() {
    singleton = this;
    singletonMgr_ = std::make_unique<SingletonMgr>();
    gameObject()->DontDestroyOnLoad();
    // The one event system of the game: it lives as long as the root, so every window of every scene
    // takes clicks, touches and keys without bringing its own.
    if (!GetComponent<engine::EventSystem>()) gameObject()->AddComponent<engine::EventSystem>();
    engine::Application::SetTargetFrameRate(60);
    engine::Log::SetEnabled(log);
    QualitySetter::LoadStoredLevel();
    engine::PlayerOffsets::Load();
    engine::PlayerSettings::Apply();
    // The arrows and a gamepad's D-pad move a focus through every window's buttons.
    if (!GetComponent<FocusNavigator>()) gameObject()->AddComponent<FocusNavigator>();
    AddFrameRateCounter();

    // The services, in the order the rest of the game relies on (they are cleared in reverse).
    internetMgr_ = std::make_unique<InternetMgr>();
    singletonMgr_->AddSingleton(internetMgr_.get());
    resLoadMgr_ = std::make_unique<ResLoadMgr>();
    singletonMgr_->AddSingleton(resLoadMgr_.get());
    resourceMgr_ = std::make_unique<ResourceMgr>();
    singletonMgr_->AddSingleton(resourceMgr_.get());
    statsMgr_ = std::make_unique<StatsMgr>();
    singletonMgr_->AddSingleton(statsMgr_.get());
    adsMgr_ = std::make_unique<AdsMgr>();
    singletonMgr_->AddSingleton(adsMgr_.get());
    tableMgr_ = std::make_unique<TableMgr>(engine::Paths::contentPath());
    singletonMgr_->AddSingleton(tableMgr_.get());
    playerDataMgr_ = std::make_unique<PlayerDataMgr>();
    singletonMgr_->AddSingleton(playerDataMgr_.get());
    uiMgr_ = std::make_unique<UIMgr>();
    singletonMgr_->AddSingleton(uiMgr_.get());
    internalPushMgr_ = std::make_unique<InternalPushMgr>();
    singletonMgr_->AddSingleton(internalPushMgr_.get());

    HotFixInit();
}

void GameMain::HotFixInit() {
    // This component runs the routines of code that is not a component (loads, downloads).
    RoutineHost::SetRoot(this);
    config = GetComponent<Config>();

    // The real windows, version check and song downloads; tests may put their own in before Start.
    rootWindows_ = std::make_unique<UIRootWindows>();
    playerFlow_ = std::make_unique<UIPlayerFlow>();
    // A warning about saving must not vanish with the scene it opened in.
    playerFlow_->lastingRoot = &transform();
    songDownloads_ = std::make_unique<SongDownloadCheck>();
    windows_ = rootWindows_.get();
    auto& ui = UiServices::Defaults();
    ui.enterGame = [this] { EnterGame(); };
    ui.removeLocalSong = [](int id) { songimport::InGameImport::RemoveSong(id); };
    ui.needDownload = [this](const std::string& path) { return songDownloads_->NeedDownload(path); };
    ui.damaged = [](const std::string& path) { return InstallCheck::IsResourceDamaged(path); };
    ui.download = [this](const std::string& path, std::function<void(float)> onProgress,
                         std::function<void(const std::string&)> onError) {
        songDownloads_->Download(path, std::move(onProgress), std::move(onError));
    };
    UiServices::SetBanner(&g_banner);

    // The shipped packages are hashed on a worker thread while the services start and the login
    // window shows; the update check waits for the verdict, as it must fetch what is damaged.
    const std::string shipped = config && config->ArtRoot == AssetLoadPath::StreamingAsset && !config->CustomArtRoot.empty()
                                    ? config->CustomArtRoot
                                    : engine::Paths::streamingAssetsPath();
    InstallCheck::Start(shipped, engine::Paths::persistentDataPath());
    versionCheck_ = [](const std::string& server, const std::string& builtIn, const std::string& local,
                       std::function<void(int, int)> onProgress, std::function<void(const std::string&)> onError) {
        VersionContorller::Start(server, builtIn, local, std::move(onProgress), std::move(onError));
    };
}

void GameMain::AddFrameRateCounter() {
    // Over every window and scene, in the top right corner; it shows while "ShowFps" is on.
    engine::GameObject* overlay = engine::GameObject::CreateUI("FrameRate", &gameObject()->transform());
    if (engine::RectTransform* rt = overlay->rectTransform()) rt->Stretch();
    overlay->AddComponent<engine::Canvas>()->sortingOrder = 500;
    engine::GameObject* label = engine::GameObject::CreateUI("Fps", &overlay->transform());
    engine::RectTransform* rt = label->rectTransform();
    rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
    rt->anchoredPosition = {-12, -8};
    rt->sizeDelta = {160, 36};
    auto* text = label->AddComponent<engine::Text>();
    text->fontSize = 26;
    text->alignment = engine::TextAnchor::MiddleRight;
    text->SetColor({1.0f, 0.83f, 0.36f, 1});
    text->raycastTarget = false;
    text->SetEnabled(false);
    label->AddComponent<TempFPS>();
}

void GameMain::Start() {
    SingletonsInit();
    HotFixCheck();
}

void GameMain::SingletonsInit() {
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
    internetMgr_->checkSpace = 1;
    internetMgr_->curState = InternetMgr::IsInternetConnect();
    playerDataMgr_->SetFlowPorts(playerFlow_.get(), songDownloads_.get(), [this] { EnterGame(); });
    playerDataMgr_->Init();
    statsInfo_ = std::make_unique<PlayerDataStatsInfo>();
    statsMgr_->SetPlayerInfo(statsInfo_.get());
    statsMgr_->Init();
    adsMgr_->Init();
    internalPushMgr_->Init(log);
}

void GameMain::HotFixCheck() {
    if (windows_) windows_->Open("LoginUI");
    if (InstallCheck::IsDone()) {
        VersionCheck();
        return;
    }
    StartCoroutine(WaitForInstallCheck());
}

engine::Routine GameMain::WaitForInstallCheck() {
    auto done = engine::WaitUntil([] { return InstallCheck::IsDone(); });
    co_await done;
    VersionCheck();
}

void GameMain::VersionCheck() {
    if (!config || config->ArtRoot != AssetLoadPath::Persistent) {
        if (windows_) windows_->SetLoginProgress(1, 1);
        HotFixLaunch();
        return;
    }
    auto onProgress = [this](int done, int total) {
        if (windows_) windows_->SetLoginProgress(done, total);
        if (done == total) HotFixLaunch();
    };
    // A failed check starts the game with the resources already present.
    auto onError = [this](const std::string&) { HotFixLaunch(); };
    if (!versionCheck_) {
        onError("no version check in this build");
        return;
    }
    versionCheck_(config->FileServerUrl, engine::Paths::streamingAssetsPath(), engine::Paths::persistentDataPath(),
                  onProgress, onError);
}

std::string GameMain::ChooseResourceRoot(const Config& c, bool inEditor) {
    switch (c.ArtRoot) {
        case AssetLoadPath::Editor: return inEditor ? std::string() : engine::Paths::persistentDataPath();
        case AssetLoadPath::Persistent: return engine::Paths::persistentDataPath();
        case AssetLoadPath::StreamingAsset:
            return !c.CustomArtRoot.empty() ? c.CustomArtRoot : engine::Paths::streamingAssetsPath();
    }
    return std::string();
}

void GameMain::HotFixLaunch() {
    // The check may report completion more than once (progress and error); the game launches once.
    if (launched_) return;
    launched_ = true;
    InstallCheck::ForgetRepaired();
    Config fallback;
    resourceRoot_ = ChooseResourceRoot(config ? *config : fallback, engine::Application::isEditor());
    BResources::Load(resourceRoot_, [this] { Init(); });
    songimport::InstallLocalSongResources(engine::Paths::persistentDataPath());
}

void GameMain::Init() {
    // The tables come out of the packages from here on.
    tableMgr_->SetTextSource(std::make_shared<BResourcesTextSource>());
    tableMgr_->LoadTables(tableMgr_->CollectTables());
    songimport::AddLocalSongs(*tableMgr_, engine::Paths::persistentDataPath());
    Invoke([this] { EnterGame(); }, 1.0f, "EnterGame");
}

void GameMain::EnterGame() {
    // Damaged files the update check could not replace are named once, before anything else.
    if (!damageShown_ && !InstallCheck::Damaged().empty()) {
        damageShown_ = true;
        const std::string message = InstallCheck::DamageMessage(InstallCheck::DamagedNames());
        engine::Log::Error(message);
        if (playerFlow_ && UIMgr::singleton()) {
            playerFlow_->OpenWarning(message, [this] { EnterGame(); });
            return;
        }
    }
    // A new player goes straight into song 1, unless it cannot be played (the song table or the
    // song's files are damaged): then the song list shows what there is.
    const Music_TableItem* first = tableMgr_->GetMusicTable().GetItemByID(1);
    if (!playerDataMgr_->GetStageData(1) && first && !InstallCheck::IsResourceDamaged(first->perfab())) {
        playerDataMgr_->StartGame(1, "First");
        return;
    }
    engine::SceneManager::LoadSceneAsync("MainScene", [this] {
        if (windows_) windows_->Open("MainUI");
    });
    resourceMgr_->ClearAllInstanceAndResource();
    engine::Resources::UnloadUnusedAssets();
}

void GameMain::Update() {
    if (PlayerDataMgr::singleton()) PlayerDataMgr::singleton()->Update();
    if (windows_) windows_->Update();
    if (InternetMgr::singleton()) InternetMgr::singleton()->Update();
    songimport::InGameImport::Instance().Update();
}

void GameMain::OnApplicationQuit() {
    // A save asked for in the last frame is written, and the writer waited for, before the game goes.
    if (PlayerDataMgr::singleton()) PlayerDataMgr::singleton()->SaveBeforeQuit();
}

}  // namespace game
