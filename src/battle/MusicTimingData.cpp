/*
 * Holds a song's tempo sections and event tracks in a form that is ordered once, in the
 * constructors, and then only read through const getters. Tracks are looked up by id, sections by
 * index.
 */
#include "battle/MusicTimingData.h"

#include <algorithm>

namespace game {

double MusicTempoSection::GetBeatsPerMinute(int32_t sampleRate) const {
    // Guards the division for a default-built section; otherwise 44100 samples per second at 22050
    // per beat gives 60 × 44100 / 22050 = 120.
    if (samplesPerBeat <= 0.0) return 0.0;
    return 60.0 * static_cast<double>(sampleRate) / samplesPerBeat;
}

MusicTimingTrack::MusicTimingTrack(std::string id, std::vector<MusicTimingEvent> events)
    : id_(std::move(id)), events_(std::move(events)) {
    std::stable_sort(events_.begin(), events_.end(),
                     [](const MusicTimingEvent& a, const MusicTimingEvent& b) { return a.startSample < b.startSample; });
}

MusicTimingData::MusicTimingData(std::string sourceName, int32_t sampleRate, int64_t lengthSamples,
                                 std::vector<MusicTempoSection> tempoSections, std::vector<MusicTimingTrack> tracks)
    : sourceName_(std::move(sourceName)),
      sampleRate_(sampleRate),
      lengthSamples_(lengthSamples),
      tempoSections_(std::move(tempoSections)) {
    std::stable_sort(tempoSections_.begin(), tempoSections_.end(),
                     [](const MusicTempoSection& a, const MusicTempoSection& b) { return a.startSample < b.startSample; });
    for (auto& track : tracks) {
        // The id is copied before the track is moved from; a later track with the same id replaces
        // the earlier one.
        std::string id = track.GetId();
        tracks_.insert_or_assign(std::move(id), std::move(track));
    }
}

// The pointer refers into this object's map, so it must not outlive the data.
const MusicTimingTrack* MusicTimingData::GetTrackByID(const std::string& id) const {
    auto it = tracks_.find(id);
    return it == tracks_.end() ? nullptr : &it->second;
}

std::vector<std::string> MusicTimingData::GetTrackIds() const {
    std::vector<std::string> ids;
    ids.reserve(tracks_.size());
    // The map yields the ids in sorted order, not in the order of the file.
    for (const auto& [id, track] : tracks_) ids.push_back(id);
    return ids;
}

}  // namespace game
