/*
 * Turns the player record into JSON and back, using the same seven keys in both directions.
 * Loading walks the members that are present, so an absent one keeps its current value and an
 * unknown one is ignored. Stage and athletics records convert themselves and are filed under the
 * id each one read. A member that throws leaves the earlier ones already assigned, so the caller
 * has to restore the old values, as Models does.
 */
#include "progress/PlayerData.h"

#include "progress/JsonRead.h"

namespace game {

bool PlayerData::InitWithJson(const Json& data) {
    jsonread::Object("user", data);
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        if (k == PlayerDataKey::CUR_STAGE_ID) {
            curStageID = jsonread::Int(k, v);
        } else if (k == PlayerDataKey::CUR_SCENE_ID) {
            curSceneID = jsonread::Int(k, v);
        } else if (k == PlayerDataKey::GOLD) {
            gold = jsonread::Int(k, v);
        } else if (k == PlayerDataKey::GUID) {
            auto g = Guid::TryParse(jsonread::String(k, v));
            if (!g) throw std::runtime_error("save member \"guid\" is not a GUID: " + v.get<std::string>());
            guid = *g;
        } else if (k == PlayerDataKey::CREATE_TIME) {
            std::optional<DateTime> t;
            // The type is tested here rather than through jsonread::String, so a number or null
            // gets the old date too instead of failing the whole load.
            if (v.is_string()) t = DateTime::TryParse(v.get_ref<const std::string&>());
            // Not a date: the player must not count as created today.
            createTime = t ? *t : DateTime::Today().AddDays(-9999);
        } else if (k == PlayerDataKey::STAGE_DATAS) {
            for (const Json& e : jsonread::Array(k, v)) {
                StageData s;
                s.InitWithJson(e);
                // If two records carry the same stageID, the later one replaces the earlier but
                // keeps its place in the order.
                stageDatas.Set(s.stageID, std::move(s));
            }
        } else if (k == PlayerDataKey::ATHLETICS_DATAS) {
            for (const Json& e : jsonread::Array(k, v)) {
                AthleticData a;
                a.InitWithJson(e);
                athleticsDatas.Set(a.musicId, std::move(a));
            }
        }
    }
    return true;
}

ModelDataBase::Json PlayerData::GetJsonData() const {
    Json j = Json::object();
    j[PlayerDataKey::GUID] = guid.ToString();
    j[PlayerDataKey::CREATE_TIME] = createTime.ToString();
    j[PlayerDataKey::GOLD] = gold;
    j[PlayerDataKey::CUR_SCENE_ID] = curSceneID;
    j[PlayerDataKey::CUR_STAGE_ID] = curStageID;
    Json stages = Json::array();
    // The map key is not written separately, since loading takes it from the record. Records go
    // out in the order they first arrived, so loading and saving again keeps that order.
    for (const auto& [id, s] : stageDatas) stages.push_back(s.GetJsonData());
    j[PlayerDataKey::STAGE_DATAS] = std::move(stages);
    Json athletics = Json::array();
    for (const auto& [id, a] : athleticsDatas) athletics.push_back(a.GetJsonData());
    j[PlayerDataKey::ATHLETICS_DATAS] = std::move(athletics);
    return j;
}

}  // namespace game
