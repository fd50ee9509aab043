#pragma once
// Practice: one pass of a song at the chosen speed, from its beginning or from a third or two thirds
// of the way in, that cannot fail. Wrong touches and missed tiles blink and are counted while the run
// goes on (the practice command factory); the song's end ends the run; and nothing is kept: no best
// score, medal, history line or analytics event. The result window says it was practice.
#include "app/PracticeSettings.h"
#include "battle_view/BattlePlayMode_Normal.h"

namespace game {

// Where a practice run begins in a chart, worked out by CutChart.
struct PracticeCut {
    float origin = 0.0f;      // the chart's origin before the cut (the song's first sample)
    float start = 0.0f;       // the first tile kept: its start, which becomes the chart's origin
    int32_t removed = 0;      // tiles dropped in front of it
    int32_t total = 0;        // tiles of the whole chart (a start tile not counted)
    double startSample = 0;   // the song's sample at `start`
};

class BattlePlayMode_Practice : public BattlePlayMode_Normal {
public:
    BattlePlayMode_Practice(BattleMainController& controller, IBattleModeWindows* windows, IBattleModeRecords* records,
                            PracticeSettings settings);

    void OnCreate(int32_t musicId) override;
    void OnInit(VexaBattleData& battleData, float displayLength, float judgeLineOffset) override;
    void OnStart() override;
    void RunBehaviour(float dt, float db) override;
    void OnEnd() override;

    // Drops the tiles before the start point: the tile whose start is nearest to `startThird` thirds
    // of the way from the chart's origin to the end of its last tile (the earlier one on a tie). Phases
    // left without tiles go; the first one kept starts at that tile, so the chart's origin is there.
    // startThird 0 leaves the chart as it is. Any start tile in front is dropped first.
    static PracticeCut CutChart(VexaBattleData& battleData, int32_t startThird);

    const PracticeSettings& Settings() const { return settings; }
    const PracticeCut& Cut() const { return cut; }

private:
    void ShowFailures(float dt);

    PracticeSettings settings;
    PracticeCut cut;
    bool started = false;
    // Failures already shown, and how long the blink of the last one still runs.
    int32_t shownErrors = 0, shownMisses = 0;
    float errorBlink = 0.0f, missBlink = 0.0f;
};

}  // namespace game
