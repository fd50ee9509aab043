#pragma once
// Turns a song's event track into a chart. The gap from each event to the next decides the tile: a
// short gap makes a double (the event absorbs its successor) or a hold, a gap of about one beat
// division a single tap, a longer gap a hold lasting until the next event (at most 8 divisions). Lanes
// are drawn from the random source under the pickers' occupancy rules, so each load lays out anew.
// The whole chart is generated in the constructor, in 32-bit float steps.
#include <memory>
#include <string>

#include "battle/IBattleConfigLoader.h"
#include "battle/MusicTimingData.h"

namespace game {

class EventTrackConfigLoader : public IBattleConfigLoader {
public:
    static constexpr float MAX_LONG_LENGTH = 8.0f;      // beat divisions
    static constexpr float DROP_GAP_SAMPLES = 50.0f;    // an event this close to the next is dropped

    // Timing data that cannot give a chart (none, no tempo section, samples per beat or base beat not
    // above 0, or less than one sample per beat division, where positions would overflow) is refused
    // with an error line; GetBattleData() then answers null and never a chart of NaN positions.
    // The random source must outlive the constructor only (generation happens inside it).
    EventTrackConfigLoader(std::shared_ptr<const MusicTimingData> timingData, const std::string& trackId, float baseBeat,
                           IBattleRandom& random);

    bool IsLoaded() const override { return true; }
    void Load() override {}
    std::shared_ptr<VexaBattleData> GetBattleData() override { return data; }
    void Dispose() override {}

private:
    void Generate(const MusicTimingData& timing, const std::string& trackId, float baseBeat);

    std::shared_ptr<VexaBattleData> data;
};

}  // namespace game
