/*
 * Turns the calls of the start-up, the song flow and the battle into window names and parameters,
 * so those callers need not handle the window classes. The manager is fetched at each call and
 * never stored. Arguments for a new window travel in its parameter, while later calls look the
 * window up by name.
 */
#include "ui/windows/UIAdapters.h"

#include "ui/windows/BattleLoading.h"
#include "ui/windows/BattleScoreUI.h"
#include "ui/windows/BattleUI.h"
#include "ui/windows/LoginUI.h"
#include "ui/windows/ResLoadingUI.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/WarningUI.h"

namespace game {

void UIRootWindows::Update() {
    if (UIMgr* ui = UIMgr::singleton()) ui->Update();
}

void UIRootWindows::Open(const std::string& name) {
    if (UIMgr* ui = UIMgr::singleton()) ui->Open(name);
}

void UIRootWindows::SetLoginProgress(int done, int total) {
    // Progress that arrives while the login window is not open is dropped.
    if (UIMgr* ui = UIMgr::singleton())
        if (auto* login = ui->FindUIObject<LoginUI>("LoginUI")) login->SetProcess(done, total);
}

void UIPlayerFlow::OpenResLoading() {
    if (UIMgr* ui = UIMgr::singleton()) ui->Open("ResLoadingUI");
}

void UIPlayerFlow::ShowResLoadingProgress(float progress) {
    if (UIMgr* ui = UIMgr::singleton())
        if (auto* w = ui->FindUIObject<ResLoadingUI>("ResLoadingUI")) w->SetProcess(progress);
}

void UIPlayerFlow::CloseResLoading() {
    if (UIMgr* ui = UIMgr::singleton()) ui->Close("ResLoadingUI");
}

void UIPlayerFlow::OpenBattleLoading(std::function<void()> entryStep) {
    if (UIMgr* ui = UIMgr::singleton()) ui->Open("BattleLoading", UIAction(std::move(entryStep)));
}

void UIPlayerFlow::OpenBattleLoadingAfter(std::shared_ptr<ISongPreload> preload, std::function<void()> entryStep,
                                          std::function<void()> onFailed) {
    UIMgr* ui = UIMgr::singleton();
    if (!ui) {
        // Without a manager the interface's own version takes over, so the preload and both steps
        // are handed on and not lost.
        IPlayerFlowUI::OpenBattleLoadingAfter(std::move(preload), std::move(entryStep), std::move(onFailed));
        return;
    }
    // Filled by position: the entry step, the preload, then the failure step.
    ui->Open("BattleLoading", BattleLoading::Request{UIAction(std::move(entryStep)), std::move(preload), UIAction(std::move(onFailed))});
}

void UIPlayerFlow::OpenWarning(const std::string& text, std::function<void()> onClose) {
    if (UIMgr* ui = UIMgr::singleton()) ui->Open("WarningUI", WarningUI::DataClass{text, std::move(onClose)});
}

void UIPlayerFlow::OpenLastingWarning(const std::string& text) {
    // A null lastingRoot equals Open's default, so the warning is then placed like an ordinary
    // one.
    if (UIMgr* ui = UIMgr::singleton()) ui->Open("WarningUI", WarningUI::DataClass{text, nullptr}, lastingRoot);
}

void UIBattleWindows::Open(const std::string& name) {
    if (UIMgr* ui = UIMgr::singleton()) ui->Open(name);
}

void UIBattleWindows::Close(const std::string& name) {
    if (UIMgr* ui = UIMgr::singleton()) ui->Close(name);
}

IBattleUIWindow* UIBattleWindows::GetBattleUI() {
    UIMgr* ui = UIMgr::singleton();
    // Null also when the window of that name is of another type, so callers have to test the
    // result.
    return ui ? ui->FindUIObject<BattleUI>("BattleUI") : nullptr;
}

IBattleScoreUIWindow* UIBattleWindows::GetBattleScoreUI() {
    UIMgr* ui = UIMgr::singleton();
    return ui ? ui->FindUIObject<BattleScoreUI>("BattleScoreUI") : nullptr;
}

void UIBattleWindows::OpenBattleStart(int levelId) {
    // A start card that is still open would only be shown again with its old level.
    if (UIMgr* ui = UIMgr::singleton()) ui->Open("BattleStartUI", levelId);
}

void UIBattleWindows::OpenBattleEnd(const BattleEndUI::InputData& result) {
    if (UIMgr* ui = UIMgr::singleton()) ui->Open("BattleEndUI", result);
}

}  // namespace game
