// Song timing files (the JSON beside each audio clip, shipped in packages) and, when one loads, the
// charts its tracks give: the path a song takes from a downloaded package to the tiles on screen.
//
// A loaded file must give a chart for each of its tracks or refuse it with a log line, never throw;
// every tile of a chart has blocks on lanes 0 to 3 at finite positions, and a double's two blocks
// sit on different lanes.
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "battle/ChartCommand.h"
#include "battle/EventTrackConfigLoader.h"
#include "battle/IBattleRandom.h"
#include "battle/MusicTimingLoader.h"

namespace {

void CheckChart(const game::VexaBattleData& chart) {
    for (const auto& phase : chart.phases) {
        fuzz::Require(phase != nullptr, "a chart has no null phase");
        for (const auto& node : phase->nodes) {
            fuzz::Require(node != nullptr && !node->blocks.empty(), "every tile has blocks");
            for (const game::VexaBlockData& block : node->blocks) {
                fuzz::Require(block.trackId >= 0 && block.trackId < 4, "blocks sit on lanes 0 to 3");
                fuzz::Require(std::isfinite(block.start) && std::isfinite(block.length), "block positions are finite");
            }
            if (node->type == game::PlayNodeType::Double) {
                fuzz::Require(node->blocks.size() == 2 && node->blocks[0].trackId != node->blocks[1].trackId,
                              "a double covers two lanes");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto timing = game::MusicTimingLoader::LoadText(fuzz::AsText(data, size), "Fuzz.json", &error);
    if (!timing) return 0;
    game::MusicTimingLoader::CheckClip(*timing, timing->GetSampleRate(), timing->GetTotalSampleTime());
    game::MusicTimingLoader::CheckClip(*timing, 48000, 1);

    auto ids = timing->GetTrackIds();
    if (ids.size() > 3) ids.resize(3);
    ids.push_back("Level_missing");
    uint32_t seed = 1;
    for (const std::string& id : ids) {
        for (float baseBeat : {1.0f, 0.5f}) {
            game::SeededBattleRandom random(seed++);
            game::EventTrackConfigLoader loader(timing, id, baseBeat, random);
            auto chart = loader.GetBattleData();
            if (!chart) continue;
            CheckChart(*chart);
            std::ostringstream json;
            game::WriteChartJson(*chart, json);
        }
    }
    return 0;
}
