#pragma once
// The battle's command queue. Commands are appended as they are posted; each Update runs the ones that
// are due, important ones first and otherwise in posting order, and keeps the rest for later.
// Commands posted while an Update runs wait for the next Update (the controller pumps the queue more
// than once a frame, so in the run state that is usually the same frame).
#include <memory>
#include <typeinfo>
#include <vector>

#include "battle/BattleCmdBase.h"
#include "battle/BattleCmdFactory.h"
#include "battle/BattlePlayModeType.h"

namespace game {

class BattleCmdManager {
public:
    // Starts with the normal factory so posting works before Init.
    explicit BattleCmdManager(IBattleCmdContext& context);

    // Chooses the factory by play mode: the athletics or practice factory for those modes, the normal
    // one otherwise.
    void Init(BattlePlayModeType playMode);

    void AddCmd(std::unique_ptr<BattleCmdBase> cmd);
    // Marks as Invalid every queued command whose class is exactly that type (not a subclass).
    void RemoveCmdByType(const std::type_info& type);
    template <class Cmd>
    void RemoveCmdByType() {
        RemoveCmdByType(typeid(Cmd));
    }
    void RemoveCmdByLevel(BattleCmdLevel level);

    void Update();

    BattleCmdFactory& Factory() { return *factory; }
    // The queue in its current order (for the controller's diagnostics and for tests).
    const std::vector<std::unique_ptr<BattleCmdBase>>& Commands() const { return cmdList; }

private:
    IBattleCmdContext& context;
    std::unique_ptr<BattleCmdFactory> factory;
    std::vector<std::unique_ptr<BattleCmdBase>> cmdList;
};

}  // namespace game
