/*
 * Forwards the interface's calls to one preloader and keeps no copies, so a getter shows the
 * preloader's state at that moment: after LoadLevel the chart and the collector are null until a
 * later frame finishes the load.
 */
#pragma once
// Lets the battle controller read the real battle preloader through IBattlePreloader.
#include "battle/BattlePreloader.h"
#include "battle/IBattleCollaborators.h"

namespace game {

class BattlePreloaderAdapter : public IBattlePreloader {
public:
    explicit BattlePreloaderAdapter(BattlePreloader& preloader) : loader(preloader) {}

    float GetDisplayLength() const override { return loader.displayLength; }
    float GetJudgeLineOffset() const override { return loader.judgeLineOffset; }
    int32_t GetReliveCount() const override { return loader.reliveCount; }
    float GetReliveSlowDownDuration() const override { return loader.reliveSlowDownDuration; }
    void LoadLevel(int32_t levelId, bool randomTrack, bool robotAccompany) override {
        loader.LoadLevel(levelId, randomTrack, robotAccompany);
    }
    PreloadState GetLoadState() const override { return loader.loadState; }
    std::shared_ptr<VexaBattleData> GetBattleData() const override { return loader.battleData; }
    // A borrowed pointer: the preloader's next LoadLevel lets go of the collector, so fetch it
    // again after each load.
    BattleScoreCollector* GetScoreCollector() const override { return loader.ScoreCollector.get(); }
    int32_t GetLevelId() const override { return loader.levelId; }
    uint32_t GetSeed() const override { return loader.Seed(); }
    // The audio source of the song's template instance.
    engine::AudioSource* GetMusicSource() const override;

private:
    // Not owned; the preloader must outlive this adapter.
    BattlePreloader& loader;
};

}  // namespace game
