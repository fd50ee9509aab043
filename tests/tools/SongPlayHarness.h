#pragma once
// Shared by the tests that play songs the way the game meets them (the shipped songs, imported songs):
// the tiles a song's onsets give by the chart's rules, a chart checked tile by tile against them, and
// three passes of headless auto play on the song's own clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "battle/BattleMainController.h"
#include "battle/BattlePreloader.h"
#include "battle/BattleStandIns.h"
#include "battle/BattleState.h"
#include "battle/BattleTouchTypes.h"
#include "battle/ScoreJudgeRow.h"
#include "engine/assets/Asset.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "resources/BResources.h"
#include "tables/Music_TableItem.h"

namespace songplay {

using game::BattleState;
using game::PlayNodeType;

// A tile as the chart's rules make it from the song's onsets.
struct ExpectedTile {
    PlayNodeType type;
    float start;
    float end;
    int32_t onset;  // start sample of the event the tile came from
};

// The song's events turned into tiles by the chart's rules (32-bit float throughout, as the chart
// computes): the first event is only a lead-in; a gap of 50 samples or less drops the event; a next
// event within 0.99 of a division is absorbed into a double or a hold; otherwise a single, or a hold
// when the gap reaches 1.5 divisions. Holds end at the next note, at most 8 divisions on.
inline std::vector<ExpectedTile> TilesFromOnsets(const std::vector<int32_t>& events, int64_t clipSamples, float division) {
    std::vector<ExpectedTile> tiles;
    const float n = static_cast<float>(clipSamples);
    auto at = [&](size_t k) { return k < events.size() ? static_cast<float>(events[k]) : n; };
    float minStart = -1.0f;
    size_t i = 1;
    while (i < events.size()) {
        const float c = std::max(minStart, static_cast<float>(events[i]));
        if (c >= n - 1.0f) break;
        const float gap = at(i + 1) - c;
        if (gap <= 50.0f) {
            ++i;
            continue;
        }
        ExpectedTile tile{PlayNodeType::Single, std::floor(c / division * 100.0f) * 0.01f, 0.0f, events[i]};
        if (gap < 0.99f * division) {
            const float span = (at(i + 2) - c) / division;
            if (span < 1.5f) {
                tile.type = PlayNodeType::Double;
                tile.end = tile.start + 1.0f;
            } else {
                tile.type = PlayNodeType::Long;
                tile.end = tile.start + std::min(8.0f, std::floor(span * 100.0f) * 0.01f);
            }
            i += 2;
        } else {
            if (gap < 1.5f * division) {
                tile.end = tile.start + 1.0f;
            } else {
                tile.type = PlayNodeType::Long;
                tile.end = tile.start + std::min(8.0f, std::floor(gap * 100.0f / division) * 0.01f);
            }
            i += 1;
        }
        tiles.push_back(tile);
        minStart = division * tile.end;
    }
    return tiles;
}

// Every tile of the chart against the onset it came from in the song's own timing file (read from its
// package, not through the battle's loader): kind, start on its note, end, lanes. Returns the kinds'
// counts, or nothing when the chart could not be compared at all (no timing file, another tile count).
inline std::optional<std::map<PlayNodeType, int>> CheckChartOnItsOnsets(const game::Music_TableItem& row, const game::VexaBattleData& chart,
                                                        int64_t clipSamples) {
    std::map<PlayNodeType, int> counts;
    auto timingText = game::BResources::Load<engine::TextAsset>("Music/" + row.name + ".timing");
    EXPECT_TRUE(timingText);
    if (!timingText) return std::nullopt;
    const nlohmann::json timing = nlohmann::json::parse(timingText->text);
    EXPECT_EQ(timing.at("lengthSamples").get<int64_t>(), clipSamples) << "the timing file was made for another clip";
    const nlohmann::json& tempo = timing.at("tempoSections").back();
    std::vector<int32_t> onsets;
    for (const auto& event : timing.at("tracks").at(row.EventTrackName())) onsets.push_back(event.at("startSample").get<int32_t>());
    // The Music row's base beat is the table's 32-bit float.
    const float division = static_cast<float>(tempo.at("samplesPerBeat").get<double>()) * row.basebeat;
    const std::vector<ExpectedTile> expected = TilesFromOnsets(onsets, clipSamples, division);

    EXPECT_EQ(chart.sampleRate, timing.at("sampleRate").get<int32_t>());
    EXPECT_EQ(chart.samplePerBeat, static_cast<float>(tempo.at("samplesPerBeat").get<double>()));
    EXPECT_EQ(chart.phases.size(), 1u);
    if (chart.phases.size() != 1u) return std::nullopt;
    const auto& nodes = chart.phases[0]->nodes;
    EXPECT_EQ(nodes.size(), expected.size());
    if (nodes.size() != expected.size()) return std::nullopt;
    const game::VexaPlayNodeData* previous = nullptr;
    for (size_t k = 0; k < nodes.size(); ++k) {
        const game::VexaPlayNodeData& node = *nodes[k];
        const ExpectedTile& want = expected[k];
        SCOPED_TRACE("tile " + std::to_string(k) + " from the onset at sample " + std::to_string(want.onset));
        ++counts[node.type];
        EXPECT_EQ(node.type, want.type);
        // On its note: the onset in divisions, truncated to hundredths, exactly as the chart truncates.
        EXPECT_EQ(node.Start(), std::floor(static_cast<float>(want.onset) / division * 100.0f) * 0.01f) << "off its note";
        EXPECT_EQ(node.Start(), want.start);
        EXPECT_EQ(node.End(), want.end);
        EXPECT_LE(node.End() * division, static_cast<float>(clipSamples)) << "auto play acts only while the clip plays";
        // Lanes: a double on 0 and 2 or 1 and 3, and never a lane of the tile just before.
        for (const auto& block : node.blocks) EXPECT_TRUE(block.trackId >= 0 && block.trackId <= 3);
        if (node.type == PlayNodeType::Double) {
            EXPECT_EQ(node.blocks.size(), 2u);
            if (node.blocks.size() != 2u) continue;
            EXPECT_EQ(std::abs(node.blocks[0].trackId - node.blocks[1].trackId), 2);
        }
        if (previous) {
            for (const auto& block : node.blocks)
                for (const auto& before : previous->blocks) EXPECT_NE(block.trackId, before.trackId);
        }
        previous = &node;
    }
    return counts;
}

// The stand-in battle around the preloaded chart, on the song's own clip: the player presses the start
// tile, auto play does the rest through three passes at the game's 60 frames a second, each pass faster,
// every tile played and nothing missed.
inline void PlayThreeLoops(engine::Engine& engRef, engine::HeadlessBackend& backendRef, const game::Music_TableItem& row,
                           std::shared_ptr<game::VexaBattleData> chart, engine::AudioSource* music, int64_t clipSamples) {
    engine::Engine* eng = &engRef;
    engine::HeadlessBackend* backend = &backendRef;
    int32_t presses = 0;  // presses auto play must make in one pass: one per block
    for (const auto& node : chart->phases[0]->nodes) presses += static_cast<int32_t>(node->blocks.size());

    // The stand-in battle around the preloaded chart, playing the song's own clip rather than silence.
    game::BattleStandInScene scene = game::BuildStandInBattle([chart](int32_t) { return chart; }, 1, chart->sampleRate, true);
    engine::Object::DestroyImmediate(scene.music->gameObject());
    scene.music = music;
    game::BattleStandInServices& services = *scene.services;
    services.preloader.musicSource = music;
    services.preloader.scoreJudgeRows = game::ScoreJudgeRowsFromTableMgr();
    services.musicId = row.id;
    game::BattleMainController& battle = *scene.controller;
    // The battle goes with this song, however its checks end, so the next song plays alone.
    struct Cleanup {
        engine::GameObject* root;
        ~Cleanup() { engine::Object::DestroyImmediate(root); }
    } cleanup{scene.root};

    engine::LogCapture log;
    for (int i = 0; i < 10 && battle.state != BattleState::Prepare; ++i) eng->Frame();
    ASSERT_EQ(battle.state, BattleState::Prepare);
    game::BattleStandInEffects& effects = *services.effects;
    auto downs = [&] {
        return std::count_if(effects.presses.begin(), effects.presses.end(),
                             [](const game::BattleStandInEffects::Press& p) { return p.type == game::TouchType::Down; });
    };
    std::vector<int32_t> loopsChecked;
    std::vector<long> downsAtLoopEnd;
    services.playMode->onLoopEnd = [&](int32_t loop) {
        // The pass that just ended: every tile completed by play.
        const game::BattleRunController& run = *battle.RunController();
        EXPECT_EQ(run.GetHeadNodeIndex(), run.NodeCount()) << "loop " << loop;
        int unplayed = 0;
        for (const auto& node : run.Nodes()) unplayed += node->CheckComplete() ? 0 : 1;
        EXPECT_EQ(unplayed, 0) << "tiles left incomplete in loop " << loop;
        loopsChecked.push_back(loop);
        downsAtLoopEnd.push_back(downs());
    };

    // The player presses the start tile (second lane, on the judge line); auto play does the rest.
    backend->TouchDown(1, {(1 * 0.25f + 0.125f) * 720.0f, 0.3f * 1280.0f});
    eng->Frame();
    backend->TouchUp(1);
    eng->Frame();
    for (int i = 0; i < 5 && battle.state != BattleState::Start; ++i) eng->Frame();
    ASSERT_EQ(battle.state, BattleState::Start) << "the start tile did not start the run";
    const long downsBeforeRun = downs();

    // Three passes at 1, 1/1.2 and 1/1.44 of the clip's length, the lead-ins and pauses between, and room.
    const double seconds = static_cast<double>(clipSamples) / chart->sampleRate;
    const int maxFrames = static_cast<int>(seconds * (1.0 + 1.0 / 1.2 + 1.0 / 1.44) * 60.0 * 1.1) + 3 * 200;
    std::vector<float> runSpeeds, runPitches, runStartSamples;
    std::vector<int> passFrames;
    int endToStartEntries = 0, frames = 0, runStartFrame = 0;
    BattleState previous = battle.state;
    for (; frames < maxFrames && loopsChecked.size() < 3; ++frames) {
        eng->Frame();
        const BattleState now = battle.state;
        if (now != previous) {
            if (now == BattleState::Run && previous == BattleState::Start) {
                runSpeeds.push_back(battle.playSpeed);
                runPitches.push_back(music->pitch());
                runStartSamples.push_back(static_cast<float>(music->timeSamples()));
                runStartFrame = frames;
            }
            if (now == BattleState::EndToStart) {
                ++endToStartEntries;
                passFrames.push_back(frames - runStartFrame);
            }
            // (MusicEnd is no failure: once the clip has played out the last tile scrolls away by time.)
            const bool failed = now == BattleState::Miss || now == BattleState::Error || now == BattleState::Die ||
                                now == BattleState::End;
            ASSERT_FALSE(failed) << "the battle went to " << game::BattleStateName(now) << " at frame " << frames << ", head tile "
                                 << battle.RunController()->GetHeadNodeIndex() << " of " << battle.RunController()->NodeCount()
                                 << ", music at sample " << music->timeSamples() << " of " << clipSamples;
        }
        previous = now;
    }
    ASSERT_EQ(loopsChecked, (std::vector<int32_t>{1, 2, 3})) << "stalled in " << game::BattleStateName(battle.state) << " after "
                                                               << frames << " frames";
    EXPECT_EQ(endToStartEntries, 3);
    EXPECT_EQ(services.windows.endlessTips, 3) << "one finish per loop";
    ASSERT_EQ(runSpeeds.size(), 3u);
    const std::vector<float> speeds{1.0f, 1.2f, 1.2f * 1.2f};
    // A pass lasts until the last tile's end has passed the bottom of the field, the judge line's
    // offset after it reaches the judge line, at the pass's speed and 60 frames a second (a few frames
    // go to the finish commands and to holding the field on the music).
    const float division = chart->samplePerBeat * chart->phases[0]->baseBeat;
    const double passSeconds = (chart->phases[0]->nodes.back()->End() + battle.judgeLineOffset) * division / chart->sampleRate;
    ASSERT_EQ(passFrames.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(passFrames[k], passSeconds / speeds[k] * 60.0, 5.0) << "loop " << k + 1;
        EXPECT_FLOAT_EQ(runSpeeds[k], speeds[k]) << "loop " << k + 1;
        EXPECT_FLOAT_EQ(runPitches[k], speeds[k]) << "the music plays at the field's speed, loop " << k + 1;
        EXPECT_EQ(runStartSamples[k], 0.0f) << "each pass plays the clip from its start, loop " << k + 1;
    }
    // One press per block in every pass, none missed or wrong, none forced up.
    ASSERT_EQ(downsAtLoopEnd.size(), 3u);
    EXPECT_EQ(downsAtLoopEnd[0] - downsBeforeRun, presses);
    EXPECT_EQ(downsAtLoopEnd[1] - downsAtLoopEnd[0], presses);
    EXPECT_EQ(downsAtLoopEnd[2] - downsAtLoopEnd[1], presses);
    EXPECT_TRUE(effects.misses.empty());
    EXPECT_TRUE(effects.errors.empty());
    EXPECT_TRUE(effects.forceUps.empty());
    EXPECT_GE(services.preloader.GetScoreCollector()->Combo(), 3 * presses) << "the combo never broke";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    EXPECT_NEAR(static_cast<float>(battle.totalFrame) / battle.frameClock, 60.0f, 0.01f) << "played at 60 frames a second";
}

}  // namespace songplay
