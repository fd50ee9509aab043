#pragma once
// The window manager as the start-up, the scene flow and the battle see it. Each adapter forwards to
// the running UIMgr service and does nothing while there is none.
#include <functional>
#include <string>

#include "game/GameMain.h"
#include "battle/IBattleCmdContext.h"
#include "progress/PlayerFlowPorts.h"
#include "ui/windows/BattleEndUI.h"

namespace engine {
class Transform;
}

namespace game {

// For GameMain::SetWindows: the per-frame step, windows by name, and the login bar.
class UIRootWindows : public IRootWindows {
public:
    void Update() override;
    void Open(const std::string& name) override;
    void SetLoginProgress(int done, int total) override;
};

// For PlayerDataMgr::SetFlowPorts: the loading, download and warning windows of a song start.
class UIPlayerFlow : public IPlayerFlowUI {
public:
    void OpenResLoading() override;
    void ShowResLoadingProgress(float progress) override;
    void CloseResLoading() override;
    void OpenBattleLoading(std::function<void()> entryStep) override;
    void OpenBattleLoadingAfter(std::shared_ptr<ISongPreload> preload, std::function<void()> entryStep,
                                std::function<void()> onFailed) override;
    void OpenWarning(const std::string& text, std::function<void()> onClose) override;
    void OpenLastingWarning(const std::string& text) override;
    // Where lasting warnings are placed: an object kept across scene loads (the root's).
    engine::Transform* lastingRoot = nullptr;
};

// For the battle's IBattleServices::Windows: the windows the commands open, close and tell. The
// play mode opens the start card and the result window with their arguments through the two extras.
class UIBattleWindows : public IBattleCmdWindows {
public:
    void Open(const std::string& name) override;
    void Close(const std::string& name) override;
    IBattleUIWindow* GetBattleUI() override;
    IBattleScoreUIWindow* GetBattleScoreUI() override;

    void OpenBattleStart(int levelId);
    void OpenBattleEnd(const BattleEndUI::InputData& result);
};

}  // namespace game
