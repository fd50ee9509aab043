#include "songimport/SongPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <set>

namespace game::songimport {
namespace {

__extension__ typedef unsigned __int128 u128;

// Onsets closer than this are one chord struck a little unevenly: the chart would drop or pair them.
constexpr int64_t CHORD_SAMPLES = SAMPLE_RATE / 50;  // 20 ms

float TruncStart(float c, float f) { return std::floor(c / f * 100.0f) * 0.01f; }

const std::vector<Ratio>& Candidates() {
    static const std::vector<Ratio> list = {Ratio::Of(1, 4), Ratio::Of(1, 3), Ratio::Of(1, 2), Ratio::Of(2, 3),
                                            Ratio::Of(3, 4), Ratio::Of(1, 1), Ratio::Of(3, 2), Ratio::Of(2, 1),
                                            Ratio::Of(3, 1), Ratio::Of(4, 1)};
    return list;
}

std::string Fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// The most common gap between successive onsets, in beats; ties go to the longer gap (the calmer chart).
Ratio MostCommonGap(const std::vector<int64_t>& onsetTicks, int ppqn) {
    std::map<int64_t, int> counts;
    for (size_t k = 1; k < onsetTicks.size(); ++k) {
        const int64_t gap = onsetTicks[k] - onsetTicks[k - 1];
        if (gap > 0) ++counts[gap];
    }
    if (counts.empty()) return Ratio::Of(1, 1);
    int64_t best = 0;
    int bestCount = -1;
    for (const auto& [gap, count] : counts) {
        if (count >= bestCount) {  // ascending gaps: an equal count moves to the longer gap
            best = gap;
            bestCount = count;
        }
    }
    return Ratio::Of(best, ppqn);
}

// Reasons this base beat gives a chart whose tiles would not sit on their notes, counted.
int Problems(const SongPlan& plan, Ratio bb, ChartPreview* out) {
    const float bbf = std::stof(BaseBeatText(bb));
    ChartPreview chart = PreviewChart(plan.events, plan.lengthSamples, static_cast<float>(plan.samplesPerBeat), bbf);
    int problems = chart.dropped + chart.moved;
    const float division = static_cast<float>(plan.samplesPerBeat) * bbf;
    if (!plan.events.empty() && static_cast<float>(plan.lengthSamples - plan.events.back()) < division) ++problems;
    if (out) *out = chart;
    return problems;
}

}  // namespace

Ratio Ratio::Of(int64_t n, int64_t d) {
    const int64_t g = std::gcd(n, d);
    return g == 0 ? Ratio{n, d} : Ratio{n / g, d / g};
}

bool Ratio::operator<(const Ratio& o) const { return static_cast<u128>(num) * o.den < static_cast<u128>(o.num) * den; }

std::string BaseBeatText(Ratio value) {
    if (value.den == 1) return std::to_string(value.num);
    std::string text = Fixed(value.Value(), 6);
    while (!text.empty() && text.back() == '0') text.pop_back();
    return text;
}

ChartPreview PreviewChart(const std::vector<int64_t>& events, int64_t lengthSamples, float samplesPerBeat, float baseBeat) {
    // The same 32-bit steps the game's chart loader takes, without the lanes.
    ChartPreview out;
    const float f = samplesPerBeat * baseBeat;
    const size_t n = events.size();
    auto at = [&](size_t k) { return static_cast<float>(k < n ? events[k] : lengthSamples); };
    float minStart = -1.0f;
    size_t i = 1;
    while (i < n) {
        const float start = static_cast<float>(events[i]);
        const float c = std::max(minStart, start);
        if (c >= static_cast<float>(lengthSamples - 1)) break;
        const float gap = at(i + 1) - c;
        if (gap <= 50.0f) {
            ++out.dropped;
            ++i;
            continue;
        }
        const float g = TruncStart(c, f);
        if (g != TruncStart(start, f)) {
            if (out.moved == 0) out.firstMovedEvent = static_cast<int>(i);
            ++out.moved;
        }
        float end = 0.0f;
        if (gap < 0.99f * f) {
            const float span = (at(i + 2) - c) / f;
            if (span < 1.5f) {
                ++out.doubles;
                end = g + 1.0f;
            } else {
                ++out.longs;
                end = g + std::min(8.0f, std::floor(span * 100.0f) * 0.01f);
            }
            i += 2;
        } else {
            if (gap < 1.5f * f) {
                ++out.singles;
                end = g + 1.0f;
            } else {
                ++out.longs;
                end = g + std::min(8.0f, std::floor(gap * 100.0f / f) * 0.01f);
            }
            i += 1;
        }
        minStart = f * end;
    }
    return out;
}

int64_t SongPlan::TickToSample(int64_t tick) const {
    // Exact: the sum of ticks x microseconds per quarter over the tempo map, over ppqn x 10^6.
    u128 num = 0;
    for (size_t k = 0; k < tempos.size(); ++k) {
        const int64_t from = tempos[k].tick;
        if (from >= tick) break;
        const int64_t until = std::min(tick, k + 1 < tempos.size() ? tempos[k + 1].tick : tick);
        num += static_cast<u128>(until - from) * static_cast<u128>(tempos[k].microsPerQuarter) * SAMPLE_RATE;
    }
    const u128 den = static_cast<u128>(ppqn) * 1000000u;
    return static_cast<int64_t>((num + den - 1) / den) + leadSamples;
}

int ChooseMelodyTrack(const MidiSong& song) {
    for (bool drums : {false, true}) {
        std::vector<int> pitches;
        for (const MidiTrack& t : song.tracks)
            if (t.percussion == drums)
                for (const MidiNote& n : t.notes) pitches.push_back(n.pitch);
        if (pitches.empty()) continue;
        // The highest register: the top quarter of the file's pitches.
        const size_t q = pitches.size() * 3 / 4;
        std::nth_element(pitches.begin(), pitches.begin() + static_cast<long>(q), pitches.end());
        const int register_ = pitches[q];
        int best = 0, bestHigh = -1;
        double bestMean = -1.0;
        for (const MidiTrack& t : song.tracks) {
            if (t.percussion != drums || t.notes.empty()) continue;
            int high = 0;
            double sum = 0.0;
            for (const MidiNote& n : t.notes) {
                high += n.pitch >= register_ ? 1 : 0;
                sum += n.pitch;
            }
            const double mean = sum / static_cast<double>(t.notes.size());
            if (high > bestHigh || (high == bestHigh && mean > bestMean)) {
                best = t.number;
                bestHigh = high;
                bestMean = mean;
            }
        }
        return best;
    }
    return 0;
}

std::optional<SongPlan> PlanSong(const MidiSong& song, std::optional<int> track, std::string& refusal) {
    SongPlan plan;
    plan.ppqn = song.ppqn;
    plan.tempos = song.tempos;
    const int trackCount = static_cast<int>(song.tracks.size());
    size_t total = 0;
    for (const MidiTrack& t : song.tracks) total += t.notes.size();
    if (track && (*track < 1 || *track > trackCount)) {
        refusal = "there is no track " + std::to_string(*track) + " (the file has " +
                  (trackCount == 1 ? std::string("track 1 only") : "tracks 1 to " + std::to_string(trackCount)) + ")";
        return std::nullopt;
    }
    if (total == 0) {
        refusal = "the file has no notes";
        return std::nullopt;
    }
    // The game plays a song at one tempo: a change of more than 1 % would pull the tiles off the music.
    const MidiTempo& first = song.tempos.front();
    for (const MidiTempo& t : song.tempos) {
        const double change = std::abs(static_cast<double>(t.microsPerQuarter) - first.microsPerQuarter) / first.microsPerQuarter;
        if (change > 0.01) {
            refusal = "the tempo changes by " + Fixed(change * 100.0, 1) + " % at bar " + std::to_string(song.BarAt(t.tick)) +
                      " (from " + Fixed(60e6 / first.microsPerQuarter, 1) + " to " + Fixed(60e6 / t.microsPerQuarter, 1) +
                      " BPM); a song keeps one tempo";
            return std::nullopt;
        }
    }

    plan.trackChosen = !track;
    plan.melodyTrack = track ? *track : ChooseMelodyTrack(song);
    const MidiTrack& melody = song.tracks[static_cast<size_t>(plan.melodyTrack - 1)];
    if (melody.notes.empty()) {
        refusal = "track " + std::to_string(plan.melodyTrack) + " has no notes";
        return std::nullopt;
    }
    plan.melodyTrackName = melody.name;
    plan.melodyNotes = static_cast<int>(melody.notes.size());
    plan.lowestPitch = 127;
    plan.highestPitch = 0;
    int64_t melodyEndTick = 0;
    for (const MidiNote& n : melody.notes) {
        plan.lowestPitch = std::min(plan.lowestPitch, n.pitch);
        plan.highestPitch = std::max(plan.highestPitch, n.pitch);
        melodyEndTick = std::max(melodyEndTick, n.endTick);
    }

    plan.microsPerQuarter = first.microsPerQuarter;
    plan.bpm = 60e6 / first.microsPerQuarter;
    plan.samplesPerBeat = static_cast<double>(first.microsPerQuarter) * SAMPLE_RATE / 1e6;
    const MidiMeter& meter = song.meters.front();
    plan.beatsPerMeasure = (meter.numerator * 4) % meter.denominator == 0 ? meter.numerator * 4 / meter.denominator : meter.numerator;

    // One event per onset; notes struck together (a chord, or within 20 ms) are one onset.
    std::vector<int64_t> onsetTicks, onsetSamples;
    for (const MidiNote& n : melody.notes) {
        const int64_t s = plan.TickToSample(n.startTick);
        if (!onsetSamples.empty() && s - onsetSamples.back() < CHORD_SAMPLES) continue;
        onsetTicks.push_back(n.startTick);
        onsetSamples.push_back(s);
    }
    const double melodySeconds = static_cast<double>(plan.TickToSample(melodyEndTick) - onsetSamples.front()) / SAMPLE_RATE;
    plan.melodySeconds = melodySeconds;
    if (melodySeconds < MIN_MELODY_SECONDS || melodySeconds > MAX_MELODY_SECONDS) {
        const bool shortOne = melodySeconds < MIN_MELODY_SECONDS;
        refusal = "the melody (track " + std::to_string(plan.melodyTrack) + ") lasts " + Fixed(melodySeconds, 1) +
                  " s, bars " + std::to_string(song.BarAt(melody.notes.front().startTick)) + " to " +
                  std::to_string(song.BarAt(std::max<int64_t>(melody.notes.front().startTick, melodyEndTick - 1))) +
                  (shortOne ? "; a song needs at least 20 s" : "; a song lasts at most 10 min");
        return std::nullopt;
    }

    // The chart never uses a track's first event, so a lead event at sample 0 goes first, and the first
    // note gets at least a beat of lead-in before it.
    const int64_t beat = static_cast<int64_t>(std::ceil(plan.samplesPerBeat));
    plan.leadSamples = std::max<int64_t>(0, beat - onsetSamples.front());
    plan.events.push_back(0);
    for (int64_t s : onsetSamples) plan.events.push_back(s + plan.leadSamples);
    // The clip runs past the last sound by the release and by the longest beat division, so the last
    // note is a whole tile.
    const int64_t lastSound = plan.TickToSample(std::max(song.endTick, melodyEndTick));
    plan.lengthSamples = lastSound + std::max<int64_t>(SAMPLE_RATE * 3 / 2, 4 * beat);

    // The base beat as the content tools choose it: the most common note-to-note gap becomes one beat
    // division, unless that pushes tiles off their notes; then the nearest candidate that does not.
    const Ratio mode = MostCommonGap(onsetTicks, song.ppqn);
    std::vector<Ratio> candidates = Candidates();
    if (std::find(candidates.begin(), candidates.end(), mode) == candidates.end()) candidates.push_back(mode);
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Ratio& a, const Ratio& b) {
        const double da = std::abs(std::log(a.Value() / mode.Value())), db = std::abs(std::log(b.Value() / mode.Value()));
        if (da != db) return da < db;
        return b < a;  // the longer one first
    });
    int bestProblems = -1;
    for (const Ratio& c : candidates) {
        ChartPreview chart;
        const int problems = Problems(plan, c, &chart);
        if (bestProblems < 0 || problems < bestProblems) {
            bestProblems = problems;
            plan.baseBeat = c;
            plan.chart = chart;
        }
        if (problems == 0) break;
    }
    // A file played freely (off any grid) keeps the calmest base beat with the fewest tiles off their notes.
    plan.baseBeatClean = bestProblems == 0;
    plan.baseBeatText = BaseBeatText(plan.baseBeat);
    return plan;
}

}  // namespace game::songimport
