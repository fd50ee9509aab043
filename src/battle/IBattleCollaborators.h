#pragma once
// The battle controller's collaborators that live outside the battle core, each seen through the few
// operations the controller calls: the preloader that loads the chart, the tile visuals, the
// background, the quality setter, sound effects, the window manager and the song to play. A battle
// scene is built with one IBattleServices that hands them out; the game wires the real parts in, tests
// and tools wire stand-ins (BattleStandIns.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PracticeSettings.h"
#include "battle/BattlePlayMode.h"
#include "battle/BattlePreloader.h"  // PreloadState
#include "battle/IBattleCmdContext.h"
#include "battle/ScoreJudgeRow.h"
#include "battle/VexaBattleData.h"

namespace engine {
class AudioSource;
}

namespace game {

class BattleMainController;
class BattleScoreCollector;

// The battle preloader as the controller reads it: tuning values, the chart and the score collector.
class IBattlePreloader {
public:
    virtual ~IBattlePreloader() = default;
    virtual float GetDisplayLength() const = 0;       // beat divisions, before the screen's scale
    virtual float GetJudgeLineOffset() const = 0;     // fraction of the display length
    virtual int32_t GetReliveCount() const = 0;
    virtual float GetReliveSlowDownDuration() const = 0;
    virtual void LoadLevel(int32_t levelId, bool randomTrack, bool robotAccompany) = 0;
    virtual PreloadState GetLoadState() const = 0;
    virtual std::shared_ptr<VexaBattleData> GetBattleData() const = 0;
    virtual BattleScoreCollector* GetScoreCollector() const = 0;
    virtual int32_t GetLevelId() const = 0;
    // The seed the current chart's lanes were drawn with (0 when not known).
    virtual uint32_t GetSeed() const { return 0; }
    // The song's audio source, under the song's player object; null before the song is loaded.
    virtual engine::AudioSource* GetMusicSource() const = 0;
};

// The tile-visuals manager, with the operations the controller calls besides the commands' ones.
class IBattleEffectManager : public IBattleCmdEffectManager {
public:
    virtual void Init(const VexaBattleData& data) = 0;
    virtual void Reset(bool removeFirst) = 0;
    virtual void OpenErrorEffect(float blingInterval) = 0;
    virtual void CloseErrorEffect() = 0;
    virtual void OpenMissEffect(float blingInterval) = 0;
    virtual void CloseMissEffect() = 0;
    virtual void OpenStartEffect(int32_t id) = 0;
};

// The background manager.
class IBattleBgManager : public IBattleCmdBackground {
public:
    virtual bool IsLoaded() const = 0;
    virtual void Init(const VexaBattleData& data) = 0;
    virtual void OnBattleStart() = 0;
};

// The graphics quality-reduction level (a higher level shows less detail).
class IBattleQualitySetter {
public:
    virtual ~IBattleQualitySetter() = default;
    virtual int32_t GetLevel() const = 0;
    virtual void SetLevel(int32_t level) = 0;
};

class IBattleServices {
public:
    virtual ~IBattleServices() = default;
    virtual IBattlePreloader* Preloader() = 0;
    virtual std::unique_ptr<BattlePlayMode> CreatePlayMode(BattleMainController& controller) = 0;
    virtual std::unique_ptr<IBattleEffectManager> CreateEffectManager() = 0;
    virtual std::unique_ptr<IBattleBgManager> CreateBgManager(const std::string& skinName) = 0;
    virtual IBattleCmdWindows* Windows() = 0;
    virtual IBattleQualitySetter* QualitySetter() = 0;
    // Plays one sound effect by name (the failure chord is three of them at once).
    virtual void PlaySoundEffect(const std::string& name) = 0;
    // The song the player chose (the player data manager's PlayMusicID).
    virtual int32_t PlayMusicID() = 0;
    // The device's battery level 0..1, negative when it reports none.
    virtual float BatteryLevel() = 0;
    // The ScoreJudge rows the touch judge grades with.
    virtual std::vector<ScoreJudgeRow> ScoreJudgeRows() = 0;
    // Set when the player chose to practise the song: the battle then plays the practice mode.
    virtual std::optional<PracticeSettings> Practice() { return std::nullopt; }
};

}  // namespace game
