/*
 * Enters the windows and the parts used inside them into the engine's ComponentRegistry, each
 * under a text equal to its class name. One call to RegisterWindowComponents covers the whole
 * list. The general tweens, animations and sound components are registered by RegisterUiComponents
 * instead, so a window that uses both kinds needs both calls.
 */
#include "ui/RegisterWindowComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "ui/ADGoldUI.h"
#include "ui/ADLoadingUI.h"
#include "ui/BannerUI.h"
#include "ui/BattleEndUI.h"
#include "ui/BattleLoading.h"
#include "ui/BattleReliveUI.h"
#include "ui/BattleScoreUI.h"
#include "ui/BattleStartUI.h"
#include "ui/BattleUI.h"
#include "ui/LoadingMaskUI.h"
#include "ui/LoginUI.h"
#include "ui/MainUI.h"
#include "ui/MedalUISetter.h"
#include "ui/NewSongUI.h"
#include "ui/CalibrationUI.h"
#include "ui/PauseUI.h"
#include "ui/ResLoadingUI.h"
#include "ui/SongUI.h"
#include "ui/TipsUI.h"
#include "ui/UIObject.h"
#include "ui/UIScrollList.h"
#include "ui/ConfirmUI.h"
#include "ui/WarningUI.h"

namespace game {

// UIObject, the base class of windows such as BattleEndUI, is registered under its own name as
// well as through the classes built on it.
void RegisterWindowComponents() {
    using engine::ComponentRegistry;
    // Windows.
    ComponentRegistry::Register<UIObject>("UIObject");
    ComponentRegistry::Register<LoginUI>("LoginUI");
    ComponentRegistry::Register<MainUI>("MainUI");
    ComponentRegistry::Register<ResLoadingUI>("ResLoadingUI");
    ComponentRegistry::Register<WarningUI>("WarningUI");
    ComponentRegistry::Register<ConfirmUI>("ConfirmUI");
    ComponentRegistry::Register<LoadingMaskUI>("LoadingMaskUI");
    ComponentRegistry::Register<NewSongUI>("NewSongUI");
    // BattleEndUI passes this same text to UIMgr to open, find and close its waiting window, so
    // look there too before renaming.
    ComponentRegistry::Register<ADLoadingUI>("ADLoadingUI");
    ComponentRegistry::Register<ADGoldUI>("ADGoldUI");
    ComponentRegistry::Register<BattleLoading>("BattleLoading");
    ComponentRegistry::Register<BattleStartUI>("BattleStartUI");
    ComponentRegistry::Register<BattleUI>("BattleUI");
    ComponentRegistry::Register<BattleScoreUI>("BattleScoreUI");
    ComponentRegistry::Register<PauseUI>("PauseUI");
    ComponentRegistry::Register<CalibrationUI>("CalibrationUI");
    ComponentRegistry::Register<BattleReliveUI>("BattleReliveUI");
    ComponentRegistry::Register<BattleEndUI>("BattleEndUI");
    // Parts of windows.
    ComponentRegistry::Register<SongUI>("SongUI");
    // A component in its own right, not a member built into a window: BattleEndUI holds a
    // reference to one, read from its settings.
    ComponentRegistry::Register<MedalUISetter>("MedalUISetter");
    ComponentRegistry::Register<UIScrollList>("UIScrollList");
    ComponentRegistry::Register<TipsUI>("TipsUI");
    ComponentRegistry::Register<BannerUI>("BannerUI");
}

}  // namespace game
