#pragma once
// The result window: the song, medals and score of the run, the record line, and either a panel
// offering the next song or one to replay or go back to the menu.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/PracticeSettings.h"
#include "battle/BattleAccuracy.h"

#include "engine/core/Object.h"
#include "services/AdsState.h"
#include "ui/windows/UIObject.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class AnchoredPositionTween;
class MedalUISetter;

class BattleEndUI : public UIObject {
public:
    struct InputData {
        InputData(int songId = 0, int runScore = 0, int runMedal = 0, BattleAccuracySummary runAccuracy = {},
                  std::vector<double> runOffsetsMs = {})
            : id(songId), score(runScore), medal(runMedal), accuracy(runAccuracy), offsetsMs(std::move(runOffsetsMs)) {}
        int id = 0;
        int score = 0;
        int medal = 0;
        BattleAccuracySummary accuracy;
        std::vector<double> offsetsMs;  // every graded press, negative = early
        // Set for a practice run: nothing of it was kept, and replay practises again.
        std::optional<PracticeSettings> practice;
        std::string replayFile;  // the run's replay in the data folder's "replays" ("" when none)
    };
    // The result a replay was watched from: the window opens with it again when the replay ends.
    static std::optional<InputData>& Watched();

    // The histogram of offsets: bins of BIN_MS from -HISTOGRAM_MS to +HISTOGRAM_MS (the widest
    // judge window); offsets beyond fall in the outer bins.
    static constexpr int HISTOGRAM_BINS = 15;
    static constexpr double HISTOGRAM_MS = 150.0;
    static constexpr double BIN_MS = 2.0 * HISTOGRAM_MS / HISTOGRAM_BINS;
    static std::array<int, HISTOGRAM_BINS> Histogram(const std::vector<double>& offsetsMs);
    // The breakdown's texts: accuracy and longest combo; counts; offsets.
    static std::array<std::string, 3> BreakdownTexts(const BattleAccuracySummary& a);

    engine::Ref<engine::Text> songTxt;
    int titleSize_ = 0;  // the template's title size (long titles are set smaller)
    engine::Ref<MedalUISetter> medalSetter;
    engine::Ref<engine::Text> scoreTxt;
    engine::Ref<engine::Text> recordTxt;
    engine::Ref<engine::Text> nextSongTxt;
    engine::Ref<engine::GameObject> adFlag_Next;
    engine::Ref<AnchoredPositionTween> flowTween;
    float flowOffsetPerChar = 20;
    float flowSpeed = 60;
    engine::Ref<engine::GameObject> nextRoot;
    engine::Ref<engine::GameObject> backRoot;
    int medal = 0;
    int id = 0;
    int nextId = -1;

    void OnOpen(const UIParam& parameter) override;

    void OnMainClick();
    void OnReplayClick();
    void OnNextClick();
    // Plays the run's replay back in the battle window.
    void OnWatchClick();
    // Asks for a video that unlocks song `songId`, then starts it from `source`.
    void RequestVideo(int songId, const std::string& source);

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

private:
    void WireButtons(engine::GameObject* panel);
    // The breakdown panel under the result card, made once and filled on every open.
    void ShowBreakdown(const InputData& data);
    // The "Watch" button under the breakdown, made once; shown when the run has a replay.
    void ShowWatch(const InputData& data);
    bool nextNeedsVideo_ = false;
    InputData shown_;
    std::optional<PracticeSettings> practice_;
    std::string resultTitle_;  // the card's title as the template has it
};

}  // namespace game
