/*
 * Turns a challenge-mode record into a JSON object of four integers and back, using the same keys
 * both ways.
 */
#include "progress/AthleticData.h"

#include "progress/JsonRead.h"

namespace game {

// Members that are absent keep their present values and unknown ones are ignored. A wrong type
// throws from jsonread, so false is never returned.
bool AthleticData::InitWithJson(const Json& data) {
    jsonread::Object("athleticsDatas", data);
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        if (k == AthleticDataKey::MUSIC_ID) musicId = jsonread::Int(k, v);
        else if (k == AthleticDataKey::WIN_COUNT) winCount = jsonread::Int(k, v);
        else if (k == AthleticDataKey::ENTER_TIMES) enterTimes = jsonread::Int(k, v);
        else if (k == AthleticDataKey::MAX_SCORE) maxScore = jsonread::Int(k, v);
    }
    return true;
}

ModelDataBase::Json AthleticData::GetJsonData() const {
    Json j = Json::object();
    j[AthleticDataKey::MUSIC_ID] = musicId;
    j[AthleticDataKey::WIN_COUNT] = winCount;
    j[AthleticDataKey::ENTER_TIMES] = enterTimes;
    j[AthleticDataKey::MAX_SCORE] = maxScore;
    return j;
}

}  // namespace game
