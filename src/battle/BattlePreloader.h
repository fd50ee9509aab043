#pragma once
// Loads the chosen song before the battle: its template from the packages (which brings the audio
// clip and registers the timing data), then the chart from the event track, then the score
// collector. It survives scene changes and keeps the current chart until the next load.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/InnerMonoSingleton.h"
#include "battle/BattleScoreCollector.h"
#include "battle/IBattleConfigLoader.h"
#include "battle/IBattleRandom.h"
#include "battle/MusicTimingData.h"
#include "battle/VexaBattleData.h"
#include "engine/core/Random.h"

namespace game {

enum class PreloadState { Undefine = 0, Loading = 1, Error = 2, Loaded = 3 };

class BattlePreloader : public InnerMonoSingleton<BattlePreloader> {
public:
    BattlePreloader();
    ~BattlePreloader() override;

    // Battle tuning (the battle scene may set other values).
    float displayLength = 4;
    float judgeLineOffset = 0.2f;
    int reliveCount = 999;
    float reliveSlowDownDuration = 0;
    int breakComboBoundary = 1;
    int baseScore = 1;

    PreloadState loadState = PreloadState::Undefine;
    int levelId = 0;
    std::unique_ptr<IBattleConfigLoader> configLoader;
    std::shared_ptr<VexaBattleData> battleData;
    std::shared_ptr<BattleScoreCollector> ScoreCollector;

    // Starts loading the chart of a song (a Music table id); it finishes on a later frame. The two
    // flags are accepted and ignored.
    void LoadLevel(int id, bool randomTrack = false, bool robotAccompany = false);
    // The song's template instance of the current load (null before one).
    engine::GameObject* songInstance() const { return songInstance_.get(); }
    // A test can hand in its own lane generator.
    void SetRandom(IBattleRandom* random) { random_ = random; }
    // Otherwise each load draws its lanes from a seeded generator, so its chart can be made again: the
    // seed given here, else one drawn from the engine's generator. Seed() is the current load's.
    void SetSeed(std::optional<uint32_t> seed) { fixedSeed_ = seed; }
    // The seed of the next load only (a replay watched: its chart made again).
    void SetNextSeed(uint32_t seed) { nextSeed_ = seed; }
    uint32_t Seed() const { return seed_; }
    // Makes the chart loader of a load; empty means the event-track loader. Tests hand in charts the
    // event tracks cannot give (accompaniment tiles) through this.
    using ConfigLoaderMaker = std::function<std::unique_ptr<IBattleConfigLoader>(
        std::shared_ptr<const MusicTimingData> timing, const std::string& trackId, float baseBeat, IBattleRandom& random)>;
    ConfigLoaderMaker makeConfigLoader;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void Update() override;

private:
    IBattleRandom* random_ = nullptr;
    std::optional<uint32_t> fixedSeed_, nextSeed_;
    uint32_t seed_ = 0;
    std::unique_ptr<SeededBattleRandom> seeded_;
    engine::Ref<engine::GameObject> songInstance_;
};

}  // namespace game
