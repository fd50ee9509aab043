#pragma once
// One song played through the real battle scene for `tiles play` and the timing benchmark: the
// shipped packages and tables, the battle scene with its services, a headless engine at a chosen
// frame rate (or the window), the player's presses from a script or auto play, revives, stalls of
// the audio device, and measurements of every graded press and of the field against the music.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/PlayCommand.h"
#include "battle/BattleAccuracy.h"
#include "battle/PlayHistory.h"

namespace game {

struct VexaBattleData;

struct PlayTouch {
    int32_t pass = 1;
    int32_t lane = 0;
    double ms = 0;        // the press on the audio clock of its pass
    double offsetMs = 0;  // how late it was graded (real milliseconds, the unit of the windows)
    std::string quality;
};

struct PlayFigures {
    double min = 0, p50 = 0, p99 = 0, max = 0, absP99 = 0;
};

struct PlayResult {
    std::string song;
    uint32_t seed = 0;
    int32_t passes = 0;
    int32_t score = 0;
    int32_t bestCombo = 0;
    int32_t medal = 0;
    BattleAccuracySummary accuracy;
    // The lines the battle appended to the play history (of the throw-away data folder), read back.
    std::vector<PlayHistoryEntry> history;
    std::vector<PlayTouch> touches;
    // Field minus music (real milliseconds) in every run frame, with the frame's real time.
    std::vector<std::pair<double, double>> runFrames;
    // Field minus music at the first run frame after each restart (revive or pause), in order.
    std::vector<double> restartFieldMs;
    std::vector<double> restartTimes;  // the real time of those frames
    std::vector<double> stallEnds;     // the real time each audio stall ended
    // The engine's frame statistics of the whole run (one JSON object), kept when the options ask.
    std::string frameStatsJson;
    // Set when the run did not end as asked (it stopped in a state it could not leave).
    std::string problem;
    // The practice played, if one was asked for; a practice run that reached the song's end counts one pass.
    std::optional<PracticeSettings> practice;
    // Where in the song the chart began, in milliseconds (not 0 in a practice run from part of the way in).
    double startMs = 0;
    // The replay the battle wrote (its name in the data folder's "replays", and its text).
    std::string replayName, replayText;

    PlayFigures FieldVsAudio() const;
};

// Figures of a list: nearest-rank percentiles.
PlayFigures Figures(std::vector<double> values);

// What the benchmark adds to the command's options.
struct PlayExtras {
    // Makes the presses once the chart is known: the chart, samples per beat division, sample rate.
    // Their times count from the chart's origin (the song's start but in a practice run from part of
    // the way in, whose chart begins at its start point).
    std::function<std::vector<PlayScriptEntry>(const VexaBattleData&, double division, int32_t sampleRate)> scriptFromChart;
    // The application is paused and resumed at these seconds of the first pass's music.
    std::vector<double> pauseAtSeconds;
    // Overrides the preloader's revive slow-down (seconds), when not negative.
    float reliveSlowDownDuration = -1;
};

// Presses exactly on the music for every block of the chart, on every pass up to `passes`, leaving out
// the tiles `skip` names (index in the first pass).
std::vector<PlayScriptEntry> ExactPresses(const VexaBattleData& chart, double division, int32_t sampleRate, int32_t passes,
                                          const std::vector<int32_t>& skip = {});

// False (with one line in `error`) when the song, the content or the window cannot be had.
bool PlaySong(const PlayOptions& options, PlayResult& result, std::string& error, const PlayExtras& extras = {});

}  // namespace game
