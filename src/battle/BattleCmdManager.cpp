/*
 * Holds posted commands and runs the due ones on Update, while Init decides which factory builds
 * them. Removal only marks commands; marked ones leave the queue at the next Update.
 */
#include "battle/BattleCmdManager.h"

#include <algorithm>

#include "battle/IBattleCmdContext.h"

namespace game {

BattleCmdManager::BattleCmdManager(IBattleCmdContext& ctx)
    : context(ctx), factory(std::make_unique<BattleCmdFactory>(ctx)) {}

// Swaps the factory only: commands already queued stay as built, and a reference obtained earlier
// from Factory() dangles afterwards.
void BattleCmdManager::Init(BattlePlayModeType playMode) {
    if (playMode == BattlePlayModeType::Athletics) {
        factory = std::make_unique<BattleCmdFactory_Athletics>(context);
    } else if (playMode == BattlePlayModeType::Practice) {
        factory = std::make_unique<BattleCmdFactory_Practice>(context);
    } else {
        factory = std::make_unique<BattleCmdFactory>(context);
    }
}

void BattleCmdManager::AddCmd(std::unique_ptr<BattleCmdBase> cmd) {
    if (cmd) cmdList.push_back(std::move(cmd));
}

void BattleCmdManager::RemoveCmdByType(const std::type_info& type) {
    for (auto& cmd : cmdList) {
        if (typeid(*cmd) == type) cmd->Invalid = true;
    }
}

void BattleCmdManager::RemoveCmdByLevel(BattleCmdLevel level) {
    for (auto& cmd : cmdList) {
        if (cmd->Level() == level) cmd->Invalid = true;
    }
}

void BattleCmdManager::Update() {
    if (cmdList.empty()) return;
    // Work on a snapshot: what the commands post lands in the emptied queue for the next Update.
    std::vector<std::unique_ptr<BattleCmdBase>> snapshot;
    // Removals made by a running command search cmdList, so they do not reach snapshot entries
    // still waiting their turn.
    snapshot.swap(cmdList);
    // The sort must be stable, or commands of equal level would lose their posting order.
    std::stable_sort(snapshot.begin(), snapshot.end(),
                     [](const auto& a, const auto& b) { return a->Level() > b->Level(); });
    // Read once, so the whole pass judges due times against the same moment.
    const float now = context.GetTime();
    for (auto& cmd : snapshot) {
        if (cmd->Invalid) continue;
        if (cmd->ExcTime() <= now) {
            cmd->Excute();
        } else {
            // Rejoins behind anything that commands run earlier in this pass have posted.
            cmdList.push_back(std::move(cmd));
        }
    }
}

}  // namespace game
