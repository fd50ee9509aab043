/*
 * Splits a song's medal level into stars and crowns, and copies its record to and from the save's
 * JSON. Both directions use the same StageDataKey names, so a new field needs a line in each
 * method.
 */
#include "progress/StageData.h"

#include <algorithm>

#include "progress/JsonRead.h"

namespace game {

// Level 5 gives 3 stars and 2 crowns, level 2 gives 2 and 0; values below 0 or above 6 are held to
// the ends.
int StageData::StarCount() const { return std::min(std::max(stars, 0), 3); }
int StageData::CrownCount() const { return std::min(std::max(stars - 3, 0), 3); }

bool StageData::InitWithJson(const Json& data) {
    jsonread::Object("stage_datas", data);
    // Goes by the keys present: an absent one leaves its field as it was, and an unknown one is
    // skipped.
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        if (k == StageDataKey::STAGE_ID) stageID = jsonread::Int(k, v);
        else if (k == StageDataKey::FINISH) finish = jsonread::Bool(k, v);
        else if (k == StageDataKey::MAX_SCORE) maxScore = jsonread::Int(k, v);
        else if (k == StageDataKey::FINISH_TIMES) finishTimes = jsonread::Int(k, v);
        else if (k == StageDataKey::ENTER_TIMES) enterTimes = jsonread::Int(k, v);
        else if (k == StageDataKey::ENTER_TIMES_AFTER_UNLOCK) enterTimesAfterUnlock = jsonread::Int(k, v);
        else if (k == StageDataKey::STARS) stars = jsonread::Int(k, v);
        else if (k == StageDataKey::IS_UNLOCK) isUnlock = jsonread::Bool(k, v);
    }
    return true;
}

ModelDataBase::Json StageData::GetJsonData() const {
    Json j = Json::object();
    j[StageDataKey::STAGE_ID] = stageID;
    j[StageDataKey::FINISH] = finish;
    j[StageDataKey::MAX_SCORE] = maxScore;
    j[StageDataKey::FINISH_TIMES] = finishTimes;
    j[StageDataKey::ENTER_TIMES] = enterTimes;
    j[StageDataKey::ENTER_TIMES_AFTER_UNLOCK] = enterTimesAfterUnlock;
    j[StageDataKey::STARS] = stars;
    j[StageDataKey::IS_UNLOCK] = isUnlock;
    return j;
}

}  // namespace game
