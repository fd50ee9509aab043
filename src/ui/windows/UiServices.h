#pragma once
// What the windows reach outside the user interface: the rewarded video, analytics reports, the
// download check for packaged icons and previews, the battle's command queue and the way back to
// the main scene. The default forwards to the game's services; tests install doubles.
#include <functional>
#include <memory>
#include <string>

#include "services/AdsState.h"

namespace engine {
class AudioClip;
class Texture;
}  // namespace engine

namespace game {

class BattleCmdManager;

class IUiServices {
public:
    virtual ~IUiServices() = default;
    virtual void ShowRewardVideoAD(int scene, std::function<void(AdsState)> callback) = 0;
    virtual void ReportClickBtn(int level, const std::string& type) = 0;
    virtual void ReportLevelRevive(int level, const std::string& type) = 0;
    virtual void ReportADFinish(int level, const std::string& type) = 0;
    virtual void ReportInternalPushShow(const std::string& scene) = 0;
    virtual void ReportInternalPushClick(const std::string& scene) = 0;
    // True when the packaged resource must be downloaded before it can be loaded.
    virtual bool CheckNeedDownload(const std::string& path) = 0;
    // Progress from 0 to 1 (1: done), or an error text.
    virtual void StartDownload(const std::string& path, std::function<void(float)> onProgress,
                               std::function<void(const std::string&)> onError) = 0;
    // True when the installed packages of this resource are damaged (it cannot be played).
    virtual bool IsDamaged(const std::string& path) { return false; }
    virtual std::shared_ptr<engine::AudioClip> LoadClip(const std::string& path) = 0;
    virtual std::shared_ptr<engine::Texture> LoadTexture(const std::string& path) = 0;
    // The running battle's command queue, or null outside a battle.
    virtual BattleCmdManager* BattleCommands() = 0;
    // Back to the main scene (the root's EnterGame).
    virtual void EnterGame() = 0;
    // Removes a song the player imported, with its records (the song list asks after a confirmation).
    virtual void RemoveLocalSong(int) {}
};

// The cross-promotion service as the banner sees it (the root's InternalPushMgr).
class IBannerSource {
public:
    virtual ~IBannerSource() = default;
    virtual bool BannerIsInit() = 0;
    virtual bool CanShowBanner() = 0;
    virtual std::string GetBannerData() = 0;
    virtual void ClickBanner(const std::string& json) = 0;
};

// The game's own services. The download check, the way back to the main scene and the banner feed
// belong to parts built on top of the windows (the package downloader, the root component), so the
// executable plugs them in here; without them nothing needs a download and nothing leaves the scene.
class DefaultUiServices : public IUiServices {
public:
    std::function<void()> enterGame;
    std::function<bool(const std::string&)> needDownload;
    std::function<bool(const std::string&)> damaged;
    std::function<void(const std::string&, std::function<void(float)>, std::function<void(const std::string&)>)>
        download;
    std::function<void(int)> removeLocalSong;

    void ShowRewardVideoAD(int scene, std::function<void(AdsState)> callback) override;
    void ReportClickBtn(int level, const std::string& type) override;
    void ReportLevelRevive(int level, const std::string& type) override;
    void ReportADFinish(int level, const std::string& type) override;
    void ReportInternalPushShow(const std::string& scene) override;
    void ReportInternalPushClick(const std::string& scene) override;
    bool CheckNeedDownload(const std::string& path) override;
    bool IsDamaged(const std::string& path) override { return damaged && damaged(path); }
    void StartDownload(const std::string& path, std::function<void(float)> onProgress,
                       std::function<void(const std::string&)> onError) override;
    std::shared_ptr<engine::AudioClip> LoadClip(const std::string& path) override;
    std::shared_ptr<engine::Texture> LoadTexture(const std::string& path) override;
    BattleCmdManager* BattleCommands() override;
    void EnterGame() override;
    void RemoveLocalSong(int id) override {
        if (removeLocalSong) removeLocalSong(id);
    }
};

class UiServices {
public:
    // The services in use (the defaults unless something else was installed).
    static IUiServices& Get();
    static DefaultUiServices& Defaults();
    // Installs `services` (null: back to the defaults). The caller keeps ownership.
    static void Set(IUiServices* services);
    // The banner feed (null: banners wait and show nothing). The caller keeps ownership.
    static IBannerSource* Banner();
    static void SetBanner(IBannerSource* banner);
};

}  // namespace game
