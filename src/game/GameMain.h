#pragma once
// The root component: creates the long-lived services in a fixed order, runs the start-up chain
// (login window, version check, resource root, tables, entry into the game) and drives the services
// that need a tick every frame. It lives on the first scene's root object and survives every load.
#include <functional>
#include <memory>
#include <string>

#include "app/Singleton.h"
#include "game/Config.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class Camera;
}

namespace game {

class SingletonMgr;
class InternetMgr;
class ResLoadMgr;
class ResourceMgr;
class StatsMgr;
class AdsMgr;
class TableMgr;
class PlayerDataMgr;
class InternalPushMgr;
class PlayerDataStatsInfo;
class UIMgr;
class UIRootWindows;
class UIPlayerFlow;
class SongDownloadCheck;

// The windows the start-up chain uses, behind the window manager once it exists.
class IRootWindows {
public:
    virtual ~IRootWindows() = default;
    virtual void Update() = 0;  // the window manager's per-frame step (open windows, back key)
    virtual void Open(const std::string& name) = 0;
    virtual void SetLoginProgress(int done, int total) = 0;
};

// The version check of the start-up (server path, built-in path, local path, progress, error).
using VersionCheckFn = std::function<void(const std::string& serverPath, const std::string& builtInPath,
                                          const std::string& localPath, std::function<void(int, int)> onProgress,
                                          std::function<void(const std::string&)> onError)>;

class GameMain : public engine::Component, public ISingleton {
public:
    GameMain();
    ~GameMain() override;

    static GameMain* singleton;
    void ClearSingleton() override { singleton = nullptr; }

    engine::Camera* uiCamera = nullptr;
    Config* config = nullptr;
    bool log = true;

    void EnterGame();

    // Hooks the parts that are wired in by the executable (windows, version check); both optional.
    void SetWindows(IRootWindows* windows) { windows_ = windows; }
    void SetVersionCheck(VersionCheckFn check) { versionCheck_ = std::move(check); }
    // The resource root HotFixLaunch chose (empty before, or for an empty root).
    const std::string& resourceRoot() const { return resourceRoot_; }
    static std::string ChooseResourceRoot(const Config& config, bool inEditor);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

private:
    void AddFrameRateCounter();
    void HotFixInit();
    void SingletonsInit();
    void HotFixCheck();
    engine::Routine WaitForInstallCheck();
    void VersionCheck();
    void HotFixLaunch();
    void Init();

    std::unique_ptr<SingletonMgr> singletonMgr_;
    std::unique_ptr<InternetMgr> internetMgr_;
    std::unique_ptr<ResLoadMgr> resLoadMgr_;
    std::unique_ptr<ResourceMgr> resourceMgr_;
    std::unique_ptr<StatsMgr> statsMgr_;
    std::unique_ptr<AdsMgr> adsMgr_;
    std::unique_ptr<TableMgr> tableMgr_;
    std::unique_ptr<PlayerDataMgr> playerDataMgr_;
    std::unique_ptr<UIMgr> uiMgr_;
    std::unique_ptr<InternalPushMgr> internalPushMgr_;
    // The window manager as the start-up and the scene flow see it, and the song download check.
    std::unique_ptr<UIRootWindows> rootWindows_;
    std::unique_ptr<UIPlayerFlow> playerFlow_;
    std::unique_ptr<SongDownloadCheck> songDownloads_;
    std::unique_ptr<PlayerDataStatsInfo> statsInfo_;
    IRootWindows* windows_ = nullptr;
    VersionCheckFn versionCheck_;
    std::string resourceRoot_;
    bool launched_ = false;
    bool damageShown_ = false;
};

}  // namespace game
