#pragma once
#include <string>

#include "progress/ModelDataBase.h"

namespace game {

struct AthleticDataKey {
    static inline const std::string MUSIC_ID = "musicID";
    static inline const std::string WIN_COUNT = "winCount";
    static inline const std::string ENTER_TIMES = "enterTimes";
    static inline const std::string MAX_SCORE = "maxScore";
};

// A challenge-mode record. The game only carries these from one save to the next.
class AthleticData : public ModelDataBase {
public:
    int musicId = 0;
    int winCount = 0;
    int enterTimes = 0;
    int maxScore = 0;

    int loseCount() const { return enterTimes - winCount; }

    bool InitWithJson(const Json& data) override;
    Json GetJsonData() const override;
};

}  // namespace game
