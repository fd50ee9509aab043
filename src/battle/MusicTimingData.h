#pragma once
// A song's music-timed event data: the tempo sections of its audio clip and the named event tracks
// whose events mark where notes sound. The chart loader reads only what is offered here; the data
// comes from the song's timing file (MusicTimingLoader) and reaches the battle through the registry.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace game {

struct MusicTempoSection {
    int32_t startSample = 0;
    double samplesPerBeat = 0.0;
    int32_t beatsPerMeasure = 0;
    double bpm = 0.0;  // as the file gives it; checked against samplesPerBeat when loaded

    // Beats per minute of this section when the clip plays at sampleRate.
    double GetBeatsPerMinute(int32_t sampleRate) const;
    double GetSamplesPerBeat() const { return samplesPerBeat; }
    int32_t GetBeatsPerMeasure() const { return beatsPerMeasure; }
};

struct MusicTimingEvent {
    int32_t startSample = 0;
};

class MusicTimingTrack {
public:
    MusicTimingTrack() = default;
    MusicTimingTrack(std::string id, std::vector<MusicTimingEvent> events);

    const std::string& GetId() const { return id_; }
    // Every event, in order of start sample.
    const std::vector<MusicTimingEvent>& GetAllEvents() const { return events_; }

private:
    std::string id_;
    std::vector<MusicTimingEvent> events_;
};

class MusicTimingData {
public:
    MusicTimingData() = default;
    // Sections and events are put in order of start sample here (stable, so equal starts keep their
    // file order); the chart relies on that order.
    MusicTimingData(std::string sourceName, int32_t sampleRate, int64_t lengthSamples,
                    std::vector<MusicTempoSection> tempoSections, std::vector<MusicTimingTrack> tracks);

    const std::string& GetSourceName() const { return sourceName_; }
    int32_t GetSampleRate() const { return sampleRate_; }
    // Length of the song's audio clip, in samples.
    int64_t GetTotalSampleTime() const { return lengthSamples_; }

    int GetNumTempoSections() const { return static_cast<int>(tempoSections_.size()); }
    const MusicTempoSection& GetTempoSectionAtIndex(int index) const { return tempoSections_.at(index); }

    // The track with that id, or null.
    const MusicTimingTrack* GetTrackByID(const std::string& id) const;
    std::vector<std::string> GetTrackIds() const;

private:
    std::string sourceName_;
    int32_t sampleRate_ = 0;
    int64_t lengthSamples_ = 0;
    std::vector<MusicTempoSection> tempoSections_;
    std::map<std::string, MusicTimingTrack> tracks_;
};

}  // namespace game
