#pragma once
#include <string>

#include "progress/ModelDataBase.h"

namespace game {

struct StageDataKey {
    static inline const std::string STAGE_ID = "stageID";
    static inline const std::string FINISH = "finish";
    static inline const std::string MAX_SCORE = "maxScore";
    static inline const std::string FINISH_TIMES = "finishTimes";
    static inline const std::string ENTER_TIMES = "enterTimes";
    static inline const std::string ENTER_TIMES_AFTER_UNLOCK = "enterTimesUnlock";
    static inline const std::string STARS = "stars";
    static inline const std::string IS_UNLOCK = "unlock";
};

// One song's progress. `stars` is the best medal level 0 to 6: up to three stars, then up to three
// crowns on top.
class StageData : public ModelDataBase {
public:
    int stageID = 0;
    bool finish = false;
    int maxScore = 0;
    int finishTimes = 0;
    int enterTimes = 0;
    int enterTimesAfterUnlock = 0;
    int stars = 0;
    bool isUnlock = false;

    // The song no longer needs a video to be played.
    bool IsVedioOnceUnlock() const { return isUnlock || stars > 5; }
    int StarCount() const;
    int CrownCount() const;

    bool InitWithJson(const Json& data) override;
    Json GetJsonData() const override;
};

}  // namespace game
