/*
 * Passes a play mode's window requests and records on to the services that handle them, looking
 * the service up at each call, so one that starts or stops during a battle is respected.
 */
#include "battle_view/BattleModePorts.h"

#include "progress/PlayerDataMgr.h"
#include "services/StatsMgr.h"
#include "ui/windows/UIMgr.h"

namespace game {

void UIMgrModeWindows::Open(const std::string& name, const UIParam& argument) {
    if (UIMgr* ui = UIMgr::singleton()) ui->Open(name, argument);
}

void UIMgrModeWindows::Close(const std::string& name) {
    if (UIMgr* ui = UIMgr::singleton()) ui->Close(name);
}

void GameModeRecords::Report_EventLevelStart(int level) {
    if (StatsMgr* stats = StatsMgr::singleton()) stats->Report_EventLevelStart(level);
}

void GameModeRecords::Report_EventLevelFinish(int level, int star, int revive, int crown) {
    if (StatsMgr* stats = StatsMgr::singleton()) stats->Report_EventLevelFinish(level, star, revive, crown);
}

// Goes to the player's own data, not to the analytics service the two events above use.
void GameModeRecords::FinishStage(bool win, int score, int stars) {
    if (PlayerDataMgr* player = PlayerDataMgr::singleton()) player->FinishStage(win, score, stars);
}

}  // namespace game
