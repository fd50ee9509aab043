/*
 * Builds a tile's node with the maker last registered for its type.
 */
#include "battle/BattleNodeFactory.h"

#include <map>

namespace game {
namespace {

std::map<PlayNodeType, BattleNodeFactory::Maker>& Makers() {
    // Built on first use, so registration during static initialisation finds a live map.
    static std::map<PlayNodeType, BattleNodeFactory::Maker> makers;
    return makers;
}

}  // namespace

void BattleNodeFactory::Register(PlayNodeType type, Maker maker) { Makers()[type] = std::move(maker); }

void BattleNodeFactory::Unregister(PlayNodeType type) { Makers().erase(type); }

std::unique_ptr<BattleNodeBase> BattleNodeFactory::Create(int32_t id, const VexaPlayNodeData* record,
                                                          IBattleNodeHost& host) {
    auto it = record ? Makers().find(record->type) : Makers().end();
    // A null record, an unregistered type and an empty maker all answer null.
    if (it == Makers().end() || !it->second) return nullptr;
    return it->second(id, record, host);
}

}  // namespace game
