#pragma once
// The decoration templates of tile nodes: which names each kind loads and how many instances of each
// are made in advance, so tiles never build a decoration from scratch during play.
#include <string>
#include <vector>

namespace game {

struct BattleResLoadData {
    std::string name;    // resource and template name
    int preloadNum = 0;  // instances created in advance
};

struct BattleNodeBgResData {
    std::string folder = "Battle/NodeBG/";
    BattleResLoadData longBgRes{"LongBG", 7};
    BattleResLoadData singleBgRes{"SingleBG", 15};
    BattleResLoadData doubleBgRes{"DoubleBG", 8};
    std::vector<BattleResLoadData> resList{longBgRes, singleBgRes, doubleBgRes};
};

struct BattleNodeEffectResData {
    std::string folder = "Battle/NodeEffect/";
    BattleResLoadData longEffectRes{"LongEffect", 5};
    BattleResLoadData singleEffectRes{"SingleEffect", 10};
    std::vector<BattleResLoadData> resList{longEffectRes, singleEffectRes};
};

class BattleResUtilities {
public:
    static inline const BattleNodeBgResData bgResData{};
    static inline const BattleNodeEffectResData effectResData{};
};

}  // namespace game
