/*
 * Supplies the battle controller with what it needs from the rest of the game, behind interfaces.
 * The preloader is wrapped on first use, while play modes and the effect and background managers
 * are built anew on each request. The tile effects and the lane graphics both take their length
 * from ScaledDisplayLength, so they agree on the scale. A practice setting or background skin set
 * on this object wins over the game's own choice.
 */
#include "battle_view/BattleViewServices.h"

#include "battle/BattleMainController.h"
#include "battle/DisplayTranslateCalc.h"
#include "battle_view/BattleBgManager.h"
#include "battle_view/BattleEffectManager.h"
#include "battle_view/BattlePlayMode_Normal.h"
#include "battle_view/BattlePlayMode_Practice.h"
#include "engine/system/Device.h"
#include "progress/PlayerDataMgr.h"
#include "ui/windows/ColourLook.h"
#include "ui/sound/SoundEffectManager.h"

namespace game {

BattleViewServices::BattleViewServices(IBattleCmdWindows* cmdWindows, std::shared_ptr<IBattleModeWindows> mode,
                                       std::shared_ptr<IBattleModeRecords> recs)
    : windows(cmdWindows), modeWindows(std::move(mode)), records(std::move(recs)) {
    if (!modeWindows) modeWindows = std::make_shared<UIMgrModeWindows>();
    if (!records) records = std::make_shared<GameModeRecords>();
}

IBattlePreloader* BattleViewServices::Preloader() {
    if (!preloader) {
        BattlePreloader* real = BattlePreloader::Instance();
        // No adapter is kept in this case, so a later call tries again once the preloader exists.
        // From then on the adapter stays bound to the instance found first.
        if (!real) return nullptr;
        preloader = std::make_unique<BattlePreloaderAdapter>(*real);
    }
    return preloader.get();
}

float BattleViewServices::ScaledDisplayLength() {
    IBattlePreloader* p = Preloader();
    // Without a preloader the length is 4, so a vertical canvas scale of 1.5 gives 6.
    const float length = p ? p->GetDisplayLength() : 4.0f;
    return length * DisplayTranslateCalc::Instance().canvasScale.y;
}

std::unique_ptr<BattlePlayMode> BattleViewServices::CreatePlayMode(BattleMainController& controller) {
    // Practice without settings falls through to the normal mode at the end. The modes get plain
    // pointers to the windows and records, which stay owned here, so this object has to live as
    // long as a mode uses them.
    if (controller.playModeType == BattlePlayModeType::Practice && controller.practice)
        return std::make_unique<BattlePlayMode_Practice>(controller, modeWindows.get(), records.get(), *controller.practice);
    if (controller.playModeType == BattlePlayModeType::Athletics)
        return std::make_unique<BattlePlayMode_Athletics>(controller, modeWindows.get(), records.get());
    return std::make_unique<BattlePlayMode_Normal>(controller, modeWindows.get(), records.get());
}

std::unique_ptr<IBattleEffectManager> BattleViewServices::CreateEffectManager() {
    return std::make_unique<BattleEffectManager>(ScaledDisplayLength(), colour_look::TileSkin(colour_look::SafeLookOn()));
}

std::unique_ptr<IBattleBgManager> BattleViewServices::CreateBgManager(const std::string& skinName) {
    // The lane graphics are placed with the background, as the battle builds them together.
    const float length = ScaledDisplayLength();
    IBattlePreloader* p = Preloader();
    // The offset is a fraction of the field length: 0.2 of a length of 4 is 0.8 beat divisions.
    // Using the scaled length keeps both values in the same unit.
    const float judgeLineOffset = (p ? p->GetJudgeLineOffset() : 0.2f) * length;
    trackEffects = std::make_unique<BattleTrackEffectController>(judgeLineOffset, length);
    return std::make_unique<BattleBgManager>(backgroundSkin.empty() ? skinName : backgroundSkin);
}

void BattleViewServices::PlaySoundEffect(const std::string& name) {
    // Without a sound manager the request is dropped silently.
    if (SoundEffectManager* sounds = SoundEffectManager::Instance()) sounds->PlaySoundEffectOneShot(name);
}

int32_t BattleViewServices::PlayMusicID() {
    if (PlayerDataMgr* player = PlayerDataMgr::singleton()) return player->PlayMusicID;
    return fallbackMusicId;
}

std::optional<PracticeSettings> BattleViewServices::Practice() {
    if (practice) return practice;
    if (PlayerDataMgr* player = PlayerDataMgr::singleton()) return player->PlayPractice;
    return std::nullopt;
}

float BattleViewServices::BatteryLevel() { return engine::Device::batteryLevel(); }

std::vector<ScoreJudgeRow> BattleViewServices::ScoreJudgeRows() { return ScoreJudgeRowsFromTableMgr(); }

}  // namespace game
