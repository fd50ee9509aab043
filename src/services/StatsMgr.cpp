/*
 * Turns game moments into event names and string parameters and passes them to
 * ZelvoAnalyticsManager. The start, finish and revive reports go through ReportLevelEvents, which
 * sends one set of parameters under several names; the others compose their names themselves.
 * ReportEvent is the single way out to the bridge, and the player source is asked again for each
 * report that needs it.
 */
#include "services/StatsMgr.h"

namespace game {

void StatsMgr::Init() {
    ZelvoAnalyticsManager::setDebug(false);
    ZelvoAnalyticsManager::Initialize();
    ZelvoAnalyticsManager::track();
}

bool StatsMgr::IsNewPlayer() { return playerInfo_ && playerInfo_->IsNewPlayer(); }

void StatsMgr::ReportEvent(const std::string& eventId, const EventInfo& eventInfo) {
    ZelvoAnalyticsManager::trackEvent(eventId, eventInfo);
}

// prefix "Enter" gives "Enter_Level_New_{id}", "Enter_All_Level_New", "Enter_Level_All_{id}",
// "Enter_All_Level_All".
void StatsMgr::ReportLevelEvents(const std::string& prefix, int level, const EventInfo& eventInfo) {
    const std::string id = std::to_string(level);
    // A new player finishing level 7 sends Finish_Level_New_7, Finish_All_Level_New,
    // Finish_Level_All_7 and Finish_All_Level_All; anyone else sends just the last two.
    if (IsNewPlayer()) {
        ReportEvent(prefix + "_Level_New_" + id, eventInfo);
        ReportEvent(prefix + "_All_Level_New", eventInfo);
    }
    ReportEvent(prefix + "_Level_All_" + id, eventInfo);
    ReportEvent(prefix + "_All_Level_All", eventInfo);
}

void StatsMgr::Report_EventLevelStart(int level) {
    EventInfo info;
    info["from"] = playerInfo_ ? playerInfo_->EnterStageFrom() : std::string();
    ReportLevelEvents("Enter", level, info);
}

void StatsMgr::Report_EventLevelFinish(int level, int star, int revive, int crown) {
    EventInfo info;
    info["star"] = std::to_string(star);
    info["revive"] = std::to_string(revive);
    info["crown"] = std::to_string(crown);
    ReportLevelEvents("Finish", level, info);
}

void StatsMgr::Report_EventLevelRevive(int level, const std::string& type) {
    EventInfo info;
    info["type"] = type;
    ReportLevelEvents("Revive", level, info);
}

void StatsMgr::Report_EventClickBtn(int level, const std::string& type) {
    EventInfo info;
    info["level"] = std::to_string(level);
    // Clicks have no total across types, and the level travels as a parameter instead of being
    // part of the name.
    if (IsNewPlayer()) ReportEvent("Click_New_" + type, info);
    ReportEvent("Click_All_" + type, info);
}

void StatsMgr::Report_EventADFinish(int level, const std::string& type) {
    EventInfo info;
    info["level"] = std::to_string(level);
    if (IsNewPlayer()) {
        ReportEvent("AD_Finish_New_" + type, info);
        ReportEvent("AD_All_Finish_New", info);
    }
    ReportEvent("AD_Finish_All_" + type, info);
    ReportEvent("AD_All_Finish_All", info);
    // Sent for new and other players alike; neither the name nor the parameters carry the type.
    ReportEvent("af_ad_show", info);
    ReportEvent("af_rv_show", info);
}

void StatsMgr::Report_EventInternalPushShow(const std::string& scene) {
    // Joined without a separator: scene "Main" gives "cpBannerMainShow".
    ReportEvent("cpBanner" + scene + "Show", EventInfo{});
}

void StatsMgr::Report_EventInternalPushClick(const std::string& scene) {
    ReportEvent("cpBanner" + scene + "Click", EventInfo{});
}

}  // namespace game
