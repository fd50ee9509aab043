#pragma once
#include <string>

#include "app/DateTime.h"
#include "progress/AthleticData.h"
#include "progress/Guid.h"
#include "progress/ModelDataBase.h"
#include "progress/OrderedIntMap.h"
#include "progress/StageData.h"

namespace game {

struct PlayerDataKey {
    static inline const std::string GUID = "guid";
    static inline const std::string CREATE_TIME = "createTime";
    static inline const std::string GOLD = "gold";
    static inline const std::string CUR_SCENE_ID = "curSceneID";
    static inline const std::string CUR_STAGE_ID = "curStageID";
    static inline const std::string STAGE_DATAS = "stage_datas";
    static inline const std::string ATHLETICS_DATAS = "athleticsDatas";
};

// The persisted player: identity, gold, the song last finished and one record per song met.
class PlayerData : public ModelDataBase {
public:
    Guid guid;
    DateTime createTime;  // the minimum value until a player is created
    int gold = 150;
    int curSceneID = 1;
    int curStageID = 1;
    OrderedIntMap<StageData> stageDatas;
    OrderedIntMap<AthleticData> athleticsDatas;

    // Throws for members of the wrong type and for a "guid" that is not a GUID; an unreadable
    // "createTime" only dates the player 9999 days back.
    bool InitWithJson(const Json& data) override;
    Json GetJsonData() const override;
};

}  // namespace game
