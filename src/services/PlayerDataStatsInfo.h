#pragma once
// The analytics reports' view of the player, read from the player data manager. Header only, so the
// services library does not depend on progress; whoever wires the services (the root) includes it.
#include <string>

#include "progress/PlayerDataMgr.h"
#include "services/IStatsPlayerInfo.h"

namespace game {

class PlayerDataStatsInfo : public IStatsPlayerInfo {
public:
    bool IsNewPlayer() override {
        PlayerDataMgr* mgr = PlayerDataMgr::singleton();
        return mgr && mgr->IsNewPlayer();
    }
    std::string EnterStageFrom() override {
        PlayerDataMgr* mgr = PlayerDataMgr::singleton();
        return mgr ? mgr->EnterStageFrom : std::string();
    }
};

}  // namespace game
