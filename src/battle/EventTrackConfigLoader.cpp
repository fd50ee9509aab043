/*
 * Checks the timing data, then walks the event track once from front to back and turns events into
 * tiles. Sample positions become beat divisions by dividing by the samples in one division; the
 * end of each tile is carried back into samples as the earliest start for the next, which keeps
 * tiles from overlapping. The chart is stored only when complete, so a refusal in the constructor
 * leaves it null.
 */
#include "battle/EventTrackConfigLoader.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"

namespace game {
namespace {

std::string Describe(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::unique_ptr<VexaPlayNodeData> MakeNode(PlayNodeType type) {
    auto node = std::make_unique<VexaPlayNodeData>();
    node->type = type;
    return node;
}

}  // namespace

EventTrackConfigLoader::EventTrackConfigLoader(std::shared_ptr<const MusicTimingData> timingData,
                                               const std::string& trackId, float baseBeat, IBattleRandom& random)
    : IBattleConfigLoader(random) {
    const std::string what = "Chart \"" + trackId + "\"";
    if (!timingData) {
        engine::Log::Error(what + ": no timing data is registered");
        return;
    }
    const std::string where = what + " of \"" + timingData->GetSourceName() + "\": ";
    if (timingData->GetNumTempoSections() < 1) {
        engine::Log::Error(where + "the timing data has no tempo section");
        return;
    }
    // The last tempo section sets the tempo for the whole chart; earlier sections are not used.
    const MusicTempoSection& section = timingData->GetTempoSectionAtIndex(timingData->GetNumTempoSections() - 1);
    const float samplePerBeat = static_cast<float>(section.GetSamplesPerBeat());
    // The negated comparison also catches NaN, which would pass a plain "<= 0" test.
    if (!(samplePerBeat > 0.0f) || !std::isfinite(samplePerBeat)) {
        engine::Log::Error(where + "samples per beat must be greater than 0, not " + Describe(samplePerBeat));
        return;
    }
    if (!(baseBeat > 0.0f) || !std::isfinite(baseBeat)) {
        engine::Log::Error(where + "base beat must be greater than 0, not " + Describe(baseBeat));
        return;
    }
    const float division = samplePerBeat * baseBeat;
    // Below one sample per division the positions overflow float; no song means that.
    if (!(division >= 1.0f) || !std::isfinite(division)) {
        engine::Log::Error(where + "samples per beat division must be at least 1, not " + Describe(division));
        return;
    }
    Generate(*timingData, trackId, baseBeat);
}

// Relies on the constructor's checks: at least one tempo section and a finite division of one
// sample or more, since positions are divided by it.
void EventTrackConfigLoader::Generate(const MusicTimingData& timing, const std::string& trackId, float baseBeat) {
    ResetRandom();

    const MusicTempoSection& section = timing.GetTempoSectionAtIndex(timing.GetNumTempoSections() - 1);
    const int32_t sampleRate = timing.GetSampleRate();
    const int64_t clipSamples = timing.GetTotalSampleTime();

    // Static so that the reference below stays valid. A track that is not found is treated as one
    // without events and gives a chart with an empty phase, not null.
    static const std::vector<MusicTimingEvent> noEvents;
    const MusicTimingTrack* track = timing.GetTrackByID(trackId);
    const std::vector<MusicTimingEvent>& events = track ? track->GetAllEvents() : noEvents;

    auto chart = std::make_shared<VexaBattleData>();
    chart->strichBeat = section.GetBeatsPerMeasure();
    chart->sampleRate = sampleRate;
    chart->samplePerBeat = static_cast<float>(section.GetSamplesPerBeat());

    auto phase = std::make_unique<VexaScorePhaseData>();
    phase->index = 0;
    phase->bpm = static_cast<float>(section.GetBeatsPerMinute(sampleRate));
    phase->baseBeat = baseBeat;
    phase->start = 0.0f;
    phase->nodes.reserve(events.size());

    // Every step below is single precision, in the order written, so charts match on every machine.
    const float f = chart->samplePerBeat * baseBeat;  // samples per beat division
    const float clipEnd = static_cast<float>(clipSamples);
    const float lastSample = static_cast<float>(clipSamples - 1);
    const size_t count = events.size();
    // Past the last event the clip's end stands in for the next one, so the lookups at i + 1 and i
    // + 2 need no bounds check.
    auto sampleAt = [&](size_t index) {
        return index < count ? static_cast<float>(events[index].startSample) : clipEnd;
    };

    float minStart = -1.0f;
    size_t i = 1;  // the track's first event is a lead-in marker, never a tile
    while (i < count) {
        const float c = std::max(minStart, static_cast<float>(events[i].startSample));
        // Ends the walk, not just this event: nothing may start on or after the clip's last
        // sample, and a long tile before it can push an event that far.
        if (c >= lastSample) break;
        // Measured from the moved start to the next event's own start, so it can be negative when
        // the previous tile covers both; such an event is dropped as well.
        const float gap = sampleAt(i + 1) - c;
        if (gap <= DROP_GAP_SAMPLES) {
            ++i;
            continue;
        }
        // Rounds down to a hundredth of a division: with f = 5000, sample 12345 is 2.469 divisions
        // and becomes 2.46.
        const float g = std::floor(c / f * 100.0f) * 0.01f;

        std::unique_ptr<VexaPlayNodeData> node;
        float tileEnd = 0.0f;
        // Only an event that has a successor can absorb it; the last event is judged by its gap to the
        // clip's end alone and so never becomes a double.
        if (i + 1 < count && gap < 0.99f * f) {
            // Reaches to the event after the absorbed one. With f = 10000 and events at 20000,
            // 25000 and 32000 the span is 1.2, a double at 2.0; were the third at 45000, the span
            // would be 2.5 and the tile a hold of 2.5.
            const float span = (sampleAt(i + 2) - c) / f;
            if (span < 1.5f) {
                node = MakeNode(PlayNodeType::Double);
                // Both lanes come from one draw, and both blocks share the same start.
                const LaneOrder& lanes = GetDoubleRandom();
                node->blocks.push_back(VexaBlockData{lanes[0], g, 1.0f});
                node->blocks.push_back(VexaBlockData{lanes[1], g, 1.0f});
                tileEnd = g + 1.0f;
            } else {
                const float length = std::min(MAX_LONG_LENGTH, std::floor(span * 100.0f) * 0.01f);
                node = MakeNode(PlayNodeType::Long);
                node->blocks.push_back(VexaBlockData{GetRandom(1)[0], g, length});
                tileEnd = g + length;
            }
            // Steps over the absorbed event too, or it would make a tile of its own.
            i += 2;
        } else {
            // With f = 10000 a gap of 14000 makes a single, while 26000 makes a hold of 2.6
            // divisions. A last event close to the clip's end also lands here as a single.
            if (gap < 1.5f * f) {
                node = MakeNode(PlayNodeType::Single);
                node->blocks.push_back(VexaBlockData{GetRandom(1)[0], g, 1.0f});
                tileEnd = g + 1.0f;
            } else {
                const float length = std::min(MAX_LONG_LENGTH, std::floor(gap * 100.0f / f) * 0.01f);
                node = MakeNode(PlayNodeType::Long);
                node->blocks.push_back(VexaBlockData{GetRandom(1)[0], g, length});
                tileEnd = node->End();
            }
            i += 1;
        }
        // The node is given away here, so its end has to be taken into tileEnd beforehand.
        phase->AddNode(std::move(node));
        // A later event that starts inside this tile is moved to its end.
        minStart = f * tileEnd;
    }

    chart->phases.push_back(std::move(phase));
    data = std::move(chart);
}

}  // namespace game
