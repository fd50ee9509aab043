#pragma once
// The game's battle services: the real preloader, tile visuals, background, quality step, play modes,
// sound effects, the player's chosen song, the device battery and the ScoreJudge rows. Windows come
// from the caller (the window manager's battle adapter).
#include <memory>
#include <string>

#include "battle/BattlePreloaderAdapter.h"
#include "battle/IBattleCollaborators.h"
#include "battle_view/BattleModePorts.h"
#include "battle_view/BattleTrackEffectController.h"
#include "battle_view/QualitySetter.h"

namespace game {

class BattleViewServices : public IBattleServices {
public:
    // modeWindows and records default to the window manager and the game's records when null.
    explicit BattleViewServices(IBattleCmdWindows* windows, std::shared_ptr<IBattleModeWindows> modeWindows = nullptr,
                                std::shared_ptr<IBattleModeRecords> records = nullptr);

    IBattlePreloader* Preloader() override;
    std::unique_ptr<BattlePlayMode> CreatePlayMode(BattleMainController& controller) override;
    std::unique_ptr<IBattleEffectManager> CreateEffectManager() override;
    std::unique_ptr<IBattleBgManager> CreateBgManager(const std::string& skinName) override;
    IBattleCmdWindows* Windows() override { return windows; }
    IBattleQualitySetter* QualitySetter() override { return &quality; }
    void PlaySoundEffect(const std::string& name) override;
    int32_t PlayMusicID() override;
    float BatteryLevel() override;
    std::vector<ScoreJudgeRow> ScoreJudgeRows() override;
    // This one when set (tools, tests), otherwise the player data manager's choice.
    std::optional<PracticeSettings> Practice() override;

    // The song played when no player data manager runs (tools, tests).
    int32_t fallbackMusicId = 1;
    std::optional<PracticeSettings> practice;
    // The background's skin; empty: the one the battle asks for ("Default").
    std::string backgroundSkin;
    BattleTrackEffectController* TrackEffectController() const { return trackEffects.get(); }

private:
    // The field length the battle controller works with: the preloader's, scaled to the screen.
    float ScaledDisplayLength();

    IBattleCmdWindows* windows;
    std::shared_ptr<IBattleModeWindows> modeWindows;
    std::shared_ptr<IBattleModeRecords> records;
    std::unique_ptr<BattlePreloaderAdapter> preloader;
    std::unique_ptr<BattleTrackEffectController> trackEffects;
    BattleQualityStep quality;
};

}  // namespace game
