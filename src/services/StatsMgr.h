#pragma once
// Turns game moments into analytics events. Most moments are sent under an "All" name and, for a
// player whose record was made today, first under a "New" name as well, so first-day players can be
// told apart. Every event goes through the analytics bridge.
#include <string>

#include "app/Singleton.h"
#include "services/IStatsPlayerInfo.h"
#include "services/ZelvoAnalyticsManager.h"

namespace game {

class StatsMgr : public Singleton<StatsMgr> {
public:
    using EventInfo = ZelvoAnalyticsManager::EventInfo;

    StatsMgr() = default;

    // Where "new player" and the entry source come from (the player data manager in the game).
    // Without one every player counts as not new and the entry source is empty.
    void SetPlayerInfo(IStatsPlayerInfo* info) { playerInfo_ = info; }

    // Starts the bridge: debug output off, the SDKs' keys, then collection.
    void Init();

    void Report_EventLevelStart(int level);
    void Report_EventLevelFinish(int level, int star, int revive, int crown);
    void Report_EventLevelRevive(int level, const std::string& type);
    void Report_EventClickBtn(int level, const std::string& type);
    void Report_EventADFinish(int level, const std::string& type);
    void Report_EventInternalPushShow(const std::string& scene);
    void Report_EventInternalPushClick(const std::string& scene);

    void ReportEvent(const std::string& eventId, const EventInfo& eventInfo);

private:
    bool IsNewPlayer();
    // The "New" pair for a new player, then the "All" pair, all with the same parameters.
    void ReportLevelEvents(const std::string& prefix, int level, const EventInfo& eventInfo);

    IStatsPlayerInfo* playerInfo_ = nullptr;
};

}  // namespace game
