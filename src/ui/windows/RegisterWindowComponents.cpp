/*
 * Ties each window class, and the parts used inside windows, to the string by which a template
 * asks for it. It only fills the component registry, so it has to run before the first window
 * template is loaded.
 */
#include "ui/windows/RegisterWindowComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "ui/windows/ADGoldUI.h"
#include "ui/windows/ADLoadingUI.h"
#include "ui/windows/BannerUI.h"
#include "ui/windows/BattleEndUI.h"
#include "ui/windows/BattleLoading.h"
#include "ui/windows/BattleReliveUI.h"
#include "ui/windows/BattleScoreUI.h"
#include "ui/windows/BattleStartUI.h"
#include "ui/windows/BattleUI.h"
#include "ui/windows/LoadingMaskUI.h"
#include "ui/windows/LoginUI.h"
#include "ui/windows/MainUI.h"
#include "ui/windows/MedalUISetter.h"
#include "ui/windows/NewSongUI.h"
#include "ui/windows/CalibrationUI.h"
#include "ui/windows/SettingsUI.h"
#include "ui/windows/PauseUI.h"
#include "ui/windows/ResLoadingUI.h"
#include "ui/windows/SongUI.h"
#include "ui/windows/TipsUI.h"
#include "ui/windows/UIObject.h"
#include "ui/windows/UIScrollList.h"
#include "ui/windows/ConfirmUI.h"
#include "ui/windows/PracticeUI.h"
#include "ui/windows/WarningUI.h"

namespace game {

// As with the other registration function, the string is what templates depend on and the compiler
// does not compare it with the type. A new window needs both its include and a line here.
void RegisterWindowComponents() {
    using engine::ComponentRegistry;
    // Windows.
    ComponentRegistry::Register<UIObject>("UIObject");
    ComponentRegistry::Register<LoginUI>("LoginUI");
    ComponentRegistry::Register<MainUI>("MainUI");
    ComponentRegistry::Register<ResLoadingUI>("ResLoadingUI");
    ComponentRegistry::Register<WarningUI>("WarningUI");
    ComponentRegistry::Register<ConfirmUI>("ConfirmUI");
    ComponentRegistry::Register<PracticeUI>("PracticeUI");
    ComponentRegistry::Register<LoadingMaskUI>("LoadingMaskUI");
    // Its entries are built from the song item template, which must carry a SongUI for them to be
    // filled in.
    ComponentRegistry::Register<NewSongUI>("NewSongUI");
    ComponentRegistry::Register<ADLoadingUI>("ADLoadingUI");
    ComponentRegistry::Register<ADGoldUI>("ADGoldUI");
    ComponentRegistry::Register<BattleLoading>("BattleLoading");
    ComponentRegistry::Register<BattleStartUI>("BattleStartUI");
    ComponentRegistry::Register<BattleUI>("BattleUI");
    ComponentRegistry::Register<BattleScoreUI>("BattleScoreUI");
    ComponentRegistry::Register<PauseUI>("PauseUI");
    // SettingsUI also opens, finds and closes this window through UIMgr by the same string.
    ComponentRegistry::Register<CalibrationUI>("CalibrationUI");
    ComponentRegistry::Register<SettingsUI>("SettingsUI");
    ComponentRegistry::Register<BattleReliveUI>("BattleReliveUI");
    ComponentRegistry::Register<BattleEndUI>("BattleEndUI");
    // Parts of windows.
    ComponentRegistry::Register<SongUI>("SongUI");
    // A plain component rather than a UIObject, so it has no opening or closing of its own.
    ComponentRegistry::Register<MedalUISetter>("MedalUISetter");
    ComponentRegistry::Register<UIScrollList>("UIScrollList");
    ComponentRegistry::Register<TipsUI>("TipsUI");
    ComponentRegistry::Register<BannerUI>("BannerUI");
}

}  // namespace game
