#pragma once
// The chart of one play of a song. Positions and lengths are in beat divisions (one division is
// baseBeat beats, samplePerBeat × baseBeat audio samples); lanes are 0 to 3 from the left.
// A chart owns its phases, a phase its tiles, a tile its blocks. Tiles are held by pointer so the
// live objects that refer to a record keep it when the play mode inserts or removes the start tile.
#include <cstdint>
#include <memory>
#include <vector>

namespace game {

enum class PlayNodeType : uint8_t {
    UnDefine = 0,
    Start = 1,
    Single = 2,
    Double = 3,
    Long = 4,
    Crazy = 5,
    Slope = 6,
    Accompany = 7,
};

const char* PlayNodeTypeName(PlayNodeType type);

struct VexaBlockData {
    int32_t trackId = 0;
    float start = 0.0f;
    float length = 0.0f;
};

struct VexaScorePhaseData;

struct VexaPlayNodeData {
    VexaScorePhaseData* phaseData = nullptr;
    int32_t indexInPhase = 0;
    PlayNodeType type = PlayNodeType::UnDefine;
    std::vector<VexaBlockData> blocks;

    // Start of the first block; throws "块数组为空" without blocks.
    float Start() const;
    // Largest block start + length (running maximum from -9999); throws "块数组为空" without blocks.
    float End() const;
};

struct VexaScorePhaseData {
    int32_t index = 0;
    float bpm = 0.0f;
    float baseBeat = 0.0f;
    float start = 0.0f;
    std::vector<std::unique_ptr<VexaPlayNodeData>> nodes;

    // Appends a tile, setting its back-reference and its index in this phase.
    VexaPlayNodeData& AddNode(std::unique_ptr<VexaPlayNodeData> node);
    // After an insertion or removal, renumbers every tile's indexInPhase by its position.
    void RenumberNodes();
};

struct VexaBattleData {
    int32_t beatUnit = 0;
    int32_t strichBeat = 0;
    int32_t sampleRate = 0;
    float samplePerBeat = 0.0f;
    std::vector<std::unique_ptr<VexaScorePhaseData>> phases;
};

}  // namespace game
