#pragma once
// Tile kinds the battle core does not build itself. The timeline makes starts, singles, doubles and
// holds; a kind made of those (the accompaniment tile) lives with the presentation, which registers
// how to build it here when it registers its components.
#include <cstdint>
#include <functional>
#include <memory>

#include "battle/BattleNodeBase.h"
#include "battle/VexaBattleData.h"

namespace game {

class BattleNodeFactory {
public:
    using Maker = std::function<std::unique_ptr<BattleNodeBase>(int32_t id, const VexaPlayNodeData* record,
                                                                IBattleNodeHost& host)>;
    // Replaces any earlier maker of the same kind.
    static void Register(PlayNodeType type, Maker maker);
    static void Unregister(PlayNodeType type);
    // The tile for a record of that kind, or null when nobody registered the kind.
    static std::unique_ptr<BattleNodeBase> Create(int32_t id, const VexaPlayNodeData* record, IBattleNodeHost& host);
};

}  // namespace game
