#pragma once
// What the analytics reports need to know about the player: whether the player record was made
// today, and where the current song was started from. The player data manager answers both
// (PlayerDataStatsInfo.h); tests use doubles.
#include <string>

namespace game {

class IStatsPlayerInfo {
public:
    virtual ~IStatsPlayerInfo() = default;
    virtual bool IsNewPlayer() = 0;
    virtual std::string EnterStageFrom() = 0;
};

}  // namespace game
