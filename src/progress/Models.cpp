// Models: the store's values and their JSON form. Loading and saving are in ModelsStorage.cpp.
#include "progress/Models.h"

#include <charconv>
#include <cstdio>

#include "app/VexaUtil.h"
#include "engine/core/Random.h"
#include "engine/system/Paths.h"
#include "progress/JsonRead.h"

namespace game {

std::mutex Models::s_instanceLock;
std::unique_ptr<Models> Models::s_instance;
std::optional<std::string> Models::s_path;

// The store is built on first use, under the lock, so two threads cannot each make one.
Models& Models::Instance() {
    std::lock_guard<std::mutex> lock(s_instanceLock);
    if (!s_instance) s_instance = std::make_unique<Models>(s_path ? *s_path : engine::Paths::persistentDataPath());
    return *s_instance;
}

// Takes effect when the next instance is built; a store that already exists keeps its folder.
void Models::SetPersistentDataPath(std::string path) {
    std::lock_guard<std::mutex> lock(s_instanceLock);
    s_path = std::move(path);
}

void Models::ResetInstanceForTests() {
    std::lock_guard<std::mutex> lock(s_instanceLock);
    s_instance.reset();
    s_path.reset();
}

// The writer's callback holds a pointer to this store, so the store has to outlive the writer.
Models::Models(std::string persistentDataPath, std::shared_ptr<SaveFileSystem> fileSystem,
               std::function<SaveWriter::Clock::time_point()> clock)
    : folder_(std::move(persistentDataPath)), fs_(std::move(fileSystem)) {
    writer_ = std::make_unique<SaveWriter>(
        [this](const SaveWriter::Job& job) { return WriteSaveText(job.text, job.tag); }, std::move(clock));
}

// The writer goes first: its thread may be inside a write that uses this store's file state.
Models::~Models() { writer_.reset(); }

// The running count goes to the writer with each save request, while Dirty is one flag shared by
// all records.
void Models::MarkChanged() {
    ++changes_;
    Dirty = true;
}

// Writes the live values, stamped with the present time instead of nLastTimestamp. JsonOf writes
// the same members from a copy, so a member added here belongs there too.
ModelDataBase::Json Models::GetJsonData() const {
    Json j = Json::object();
    j[ModelsDataKey::LAST_TIMESTAMP] = VexaUtil::GetTimeStamp(false);
    j[ModelsDataKey::UID] = strUid;
    j[ModelsDataKey::USER_INFO] = playerData.GetJsonData();
    j[ModelsDataKey::VERSION] = strVersion;
    j[ModelsDataKey::SAVE_FILE_ID] = strSaveFileId;
    return j;
}

ModelDataBase::Json Models::JsonOf(const Values& v) {
    Json j = Json::object();
    j[ModelsDataKey::LAST_TIMESTAMP] = VexaUtil::GetTimeStamp(false);
    j[ModelsDataKey::UID] = v.strUid;
    j[ModelsDataKey::USER_INFO] = v.playerData.GetJsonData();
    j[ModelsDataKey::VERSION] = v.strVersion;
    j[ModelsDataKey::SAVE_FILE_ID] = v.strSaveFileId;
    return j;
}

// The version, the save file id and the extra data are left alone, so a save lacking those members
// does not clear them.
void Models::ResetData() {
    nLastTimestamp = -1;
    strUid = "1000";
    playerData = PlayerData();
}

// The reset runs before the members are read, so a member of the wrong type throws when the
// earlier player data is already gone.
bool Models::InitWithJson(const Json& data) {
    jsonread::Object("save", data);
    ResetData();
    auto extra = data.find(ModelsDataKey::DATA);
    // Extra values are held as text: a string as it is, anything else as its JSON, so the number 5
    // becomes "5".
    if (extra != data.end()) {
        for (auto it = jsonread::Object(ModelsDataKey::DATA, *extra).begin(); it != extra->end(); ++it)
            dicData[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
    }
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        if (k == ModelsDataKey::UID) strUid = jsonread::String(k, v);
        else if (k == ModelsDataKey::LAST_TIMESTAMP) nLastTimestamp = jsonread::Int64(k, v);
        else if (k == ModelsDataKey::USER_INFO) playerData.InitWithJson(v);
        else if (k == ModelsDataKey::VERSION) strVersion = jsonread::String(k, v);
        else if (k == ModelsDataKey::SAVE_FILE_ID) strSaveFileId = jsonread::String(k, v);
    }
    return true;
}

void Models::SetUid(std::string uid) {
    strUid = std::move(uid);
    MarkChanged();
}

// The part of the save file id before the dash is a hexadecimal count of milliseconds:
// "3E8-989680" gives 1000 ms, so 1 second. A positive result is kept and the id is not read again.
std::int64_t Models::GetFirstTimestamp() {
    if (nFirstTimestamp > 0) return nFirstTimestamp;
    std::string head = strSaveFileId.substr(0, strSaveFileId.find('-'));
    std::uint64_t ms = 0;
    auto [ptr, ec] = std::from_chars(head.data(), head.data() + head.size(), ms, 16);
    // A save written before any id existed has no first time stamp yet.
    if (head.empty() || ec != std::errc() || ptr != head.data() + head.size()) return 0;
    nFirstTimestamp = static_cast<std::int64_t>(ms / 1000);
    return nFirstTimestamp;
}

// The whole text must be a number: "12" gives 12, while "1.2" and an empty text give 0.
int Models::GetVersion() const {
    int v = 0;
    auto [ptr, ec] = std::from_chars(strVersion.data(), strVersion.data() + strVersion.size(), v);
    return ec == std::errc() && ptr == strVersion.data() + strVersion.size() ? v : 0;
}

std::optional<std::string> Models::GetData(const std::string& key) const {
    auto it = dicData.find(key);
    if (it == dicData.end()) return std::nullopt;
    return it->second;
}

void Models::SetData(const std::string& key, std::string val) {
    if (key.empty()) return;
    dicData[key] = std::move(val);
    MarkChanged();
}

// Removing an absent key returns false and does not count as a change.
bool Models::RemoveData(const std::string& key) {
    if (dicData.erase(key) == 0) return false;
    MarkChanged();
    return true;
}

// An existing id is never replaced, because the first time stamp is read out of it.
void Models::CheckSaveUid() {
    if (strSaveFileId.empty()) strSaveFileId = MakeSaveFileId();
}

std::string Models::MakeSaveFileId() {
    std::uint32_t r = 0;
    engine::Guid::OsRandomBytes(&r, sizeof r);
    // The remainder is at most 89999998, so n runs from 10000000 to 99999998, always eight decimal
    // digits before it is printed in hexadecimal. With r = 5 the second part is 989685.
    long long n = 10000000 + static_cast<long long>(r % 89999999u);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%llX-%llX", static_cast<long long>(VexaUtil::GetTimeStamp(false)), n);
    return buf;
}

void Models::DefaultNewPlayer() {
    playerData.guid = Guid::NewGuid();
    playerData.createTime = DateTime::Today();
    playerData.gold = 15;
}

void Models::Init() {
    playerData = PlayerData();
    InitDB();
}

// When no save loads, a new player is set up, by the hook if there is one and otherwise by the
// defaults, and saved at once.
void Models::InitDB() {
    if (LoadFromFile()) return;
    if (initDefaultPlayerData) initDefaultPlayerData(*this);
    else DefaultNewPlayer();
    SaveToFile(true);
}

void Models::Update() {
    // However many times the flag was set since the last update, one save is requested.
    if (needSaveData) {
        needSaveData = false;
        RequestSave();
    }
    // A save that failed is tried again once its pause is over (the writer thread does that itself).
    writer_->Pump();
}

std::uint64_t Models::RequestSave() {
    // The frame only copies the records; the JSON text is made on the writer's side.
    auto values = std::make_shared<const Values>(TakeValues());
    // Copied here so that the job needs nothing from the live store. It shares ownership of the
    // constant snapshot, which stays valid and unchanged while play goes on altering the records.
    const bool encode = SAVE_ENCODE;
    return writer_->SubmitMade([values, encode] { return VexaUtil::JsonToFileText(JsonOf(*values), encode); },
                               changes_.load());
}

void Models::StartSaveThread() { writer_->StartThread(); }

// A save still waiting for the next Update is handed over first, so that the writer's Finish
// covers it too.
bool Models::FinishSaves() {
    if (needSaveData) {
        needSaveData = false;
        RequestSave();
    }
    return writer_->Finish();
}

// The values are matched by position, so their order must follow the members of Values.
Models::Values Models::TakeValues() const {
    return Values{nLastTimestamp, strVersion, strUid, playerData, strSaveFileId, nFirstTimestamp, dicData};
}

// Puts a snapshot back without counting it as a change or touching Dirty.
void Models::PutValues(Values v) {
    nLastTimestamp = v.nLastTimestamp;
    strVersion = std::move(v.strVersion);
    strUid = std::move(v.strUid);
    playerData = std::move(v.playerData);
    strSaveFileId = std::move(v.strSaveFileId);
    nFirstTimestamp = v.nFirstTimestamp;
    dicData = std::move(v.dicData);
}

}  // namespace game
