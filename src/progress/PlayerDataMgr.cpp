#include "progress/PlayerDataMgr.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/system/Device.h"
#include "progress/Models.h"
#include "tables/TableMgr.h"

namespace game {

namespace {

const Music_TableItem* FindSong(int id) {
    TableMgr* tables = TableMgr::singleton();
    return tables ? tables->GetMusicTable().GetItemByID(id) : nullptr;
}

}  // namespace

PlayerData& PlayerDataMgr::DB() { return Models::Instance().GetPlayerData(); }

void PlayerDataMgr::SetFlowPorts(IPlayerFlowUI* ui, ISongDownloadCheck* downloads, std::function<void()> enterGame) {
    ui_ = ui;
    downloads_ = downloads;
    enterGame_ = std::move(enterGame);
}

void PlayerDataMgr::Init() {
    Models& store = Models::Instance();
    store.initDefaultPlayerData = [this](Models&) { InitDefaultPlayerData(); };
    store.Init();
    // From here on the frame hands saves over and never waits for the disk.
    store.StartSaveThread();
    PlayerID = engine::Device::uniqueIdentifier() + "_" + DB().guid.ToString();
    engine::Log::Info("PlayerID " + PlayerID);
}

void PlayerDataMgr::Update() {
    Models& store = Models::Instance();
    // The request goes to the store's writer, which keeps it until the save is on the disk.
    if (needSaveData) {
        store.RequestSave();
        needSaveData = false;
    }
    store.Update();
    // Every failed save is logged by the store; the player is told once that progress is not kept.
    if (!saveWarned_ && ui_) {
        if (std::string error = store.SaveError(); !error.empty()) {
            saveWarned_ = true;
            ui_->OpenLastingWarning("Progress cannot be saved: " + error);
        }
    }
}

bool PlayerDataMgr::SaveBeforeQuit() {
    Update();
    return Models::Instance().FinishSaves();
}

void PlayerDataMgr::InitDefaultPlayerData() {
    PlayerData& p = DB();
    p.guid = Guid::NewGuid();
    p.createTime = DateTime::Today();
    p.gold = 15;
}

std::string PlayerDataMgr::GetPlayerInfo() {
    return PlayerID + "," + (DB().createTime >= DateTime::Today() ? "1" : "0");
}

bool PlayerDataMgr::IsNewPlayer() { return DateTime::Today() == DB().createTime; }

bool PlayerDataMgr::DeleteSaveData() {
    Models::Instance().RemoveSave();
    return false;
}

void PlayerDataMgr::AddGold(int value) {
    if (value < 0) return;
    PlayerData& p = DB();
    long long sum = std::min<long long>(static_cast<long long>(p.gold) + value, INT_MAX);
    if (sum != p.gold) {
        p.gold = static_cast<int>(sum);
        needSaveData = true;
    }
}

void PlayerDataMgr::SetGold(int _value, bool broadcast) {
    DB().gold = _value;
    needSaveData = true;
}

bool PlayerDataMgr::CostGold(int value, bool broadcast) {
    PlayerData& p = DB();
    if (value < 0 || p.gold < value) return false;
    p.gold = std::max(0, p.gold - value);
    needSaveData = true;
    return true;
}

int PlayerDataMgr::GetCurStageID() { return DB().curStageID; }

StageData* PlayerDataMgr::GetStageData(int stage_id) { return DB().stageDatas.Find(stage_id); }

int PlayerDataMgr::GetMaxEnterStageId() {
    int best = 0;
    for (const auto& [id, s] : DB().stageDatas)
        if (s.enterTimes > 0) best = std::max(best, s.stageID);
    return best;
}

int PlayerDataMgr::GetEnterCount(int id) {
    const StageData* s = GetStageData(id);
    return s ? s->enterTimes : 0;
}

int PlayerDataMgr::GetTotalStarCount() {
    int total = 0;
    for (const auto& [id, s] : DB().stageDatas) total += s.StarCount();
    return total;
}

int PlayerDataMgr::GetTotalCrownCount() {
    int total = 0;
    for (const auto& [id, s] : DB().stageDatas) total += s.CrownCount();
    return total;
}

int PlayerDataMgr::GetTotalEnterCount() {
    int total = 0;
    for (const auto& [id, s] : DB().stageDatas) total += s.enterTimes;
    return total;
}

int PlayerDataMgr::GetFinishStageCount() {
    int count = 0;
    for (const auto& [id, s] : DB().stageDatas)
        if (s.finish && s.stageID != 1) ++count;
    return count;
}

bool PlayerDataMgr::IsFinishStage(int id) {
    const StageData* s = GetStageData(id);
    return s && s->finish;
}

bool PlayerDataMgr::IsNewStage(int id) { return GetStageData(id) == nullptr; }

void PlayerDataMgr::StageOpen(int id) {
    if (GetStageData(id)) return;
    StageData s;
    s.stageID = id;
    s.isUnlock = true;
    DB().stageDatas.Set(id, s);
    needSaveData = true;
}

bool PlayerDataMgr::IsStageUnlock(int id) {
    const StageData* s = GetStageData(id);
    return s && s->isUnlock;
}

bool PlayerDataMgr::EnterStage(int id) {
    const Music_TableItem* song = FindSong(id);
    if (!song) return false;
    reliveCount = 1;
    PlayMusicID = id;
    EnterStageID = id;
    IsFirstFinish = false;
    StageData& s = DB().stageDatas[id];
    s.stageID = id;
    int type = static_cast<int>(song->open_type);
    // Free, video, gold, random and star songs are unlocked for good by the first entry.
    if (type >= 0 && type <= 4) s.isUnlock = true;
    s.enterTimes += 1;
    if (s.isUnlock || s.stars > 5) s.enterTimesAfterUnlock += 1;
    needSaveData = true;
    return true;
}

void PlayerDataMgr::FinishStage(bool win, int score, int stars) {
    if (EnterStageID <= 0) return;
    StageData& s = DB().stageDatas[EnterStageID];
    s.stageID = EnterStageID;
    s.finishTimes += 1;
    DB().curStageID = EnterStageID;
    if (stars > s.stars) {
        s.stars = stars;
        const Music_TableItem* song = FindSong(EnterStageID);
        if (stars > 5 && song && song->open_type == MusicOpenType::VedioOnce) s.isUnlock = true;
    }
    if (score > s.maxScore) s.maxScore = score;
    if (win) s.finish = true;
    needSaveData = true;
}

bool PlayerDataMgr::ReliveStage() {
    reliveCount += 1;
    needSaveData = true;
    return true;
}

void PlayerDataMgr::StartGame(int id, const std::string& from) {
    PlayPractice.reset();
    if (!EnterStage(id)) return;
    LoadBattle(id, [from] {
        if (PlayerDataMgr* self = PlayerDataMgr::singleton()) self->EnterStageFrom = from;
    });
    engine::Log::Info("StartGame");
}

bool PlayerDataMgr::IsPracticeOpen(int id) {
    const Music_TableItem* song = FindSong(id);
    if (!song) return false;
    // As the song list decides whether a song plays at once: a price or a video still to pay for, or
    // stars still to earn, keep practice closed too.
    const StageData* stage = GetStageData(id);
    if (stage && stage->IsVedioOnceUnlock()) return true;
    switch (song->open_type) {
        case MusicOpenType::Vedio:
        case MusicOpenType::VedioOnce:
        case MusicOpenType::Gold: return false;
        case MusicOpenType::Star: return GetTotalStarCount() >= song->open_value;
        default: return true;
    }
}

bool PlayerDataMgr::StartPractice(int id, PracticeSettings settings) {
    if (!IsPracticeOpen(id) || !PracticeSettings::IsSpeed(settings.speed) || !PracticeSettings::IsStart(settings.startThird))
        return false;
    PlayMusicID = id;
    PlayPractice = settings;
    LoadBattle(id, [] {});
    engine::Log::Info("StartPractice");
    return true;
}

void PlayerDataMgr::LoadBattle(int id, std::function<void()> beforeBattle) {
    // The download window reports progress more than once at the end; the battle scene must be
    // loaded only once however the entry step is reached.
    auto entered = std::make_shared<bool>(false);
    std::function<void()> entryStep = [beforeBattle, entered] {
        if (*entered) return;
        *entered = true;
        beforeBattle();
        engine::SceneManager::LoadSceneAsync("BattleScene");
    };
    engine::SceneManager::LoadSceneAsync("EmptyScene", [id, entryStep] {
        if (PlayerDataMgr* self = PlayerDataMgr::singleton()) self->OnEmptySceneLoaded(id, entryStep);
    });
}

void PlayerDataMgr::OnEmptySceneLoaded(int id, const std::function<void()>& entryStep) {
    const Music_TableItem* song = FindSong(id);
    if (ui_ == nullptr) {
        entryStep();
        return;
    }
    // A song whose installed files are damaged would open an empty battle: the player is told instead.
    if (std::string damage = song && downloads_ ? downloads_->DamageMessage(song->perfab()) : std::string();
        !damage.empty()) {
        engine::Log::Error(damage);
        ui_->OpenWarning(damage, [] {
            PlayerDataMgr* mgr = PlayerDataMgr::singleton();
            if (mgr && mgr->enterGame_) mgr->enterGame_();
        });
        return;
    }
    if (song && downloads_ && downloads_->NeedDownload(song->perfab())) {
        ui_->OpenResLoading();
        // The download reports 1 more than once at the end; the song is read and the loading window
        // opened only on the first.
        auto downloaded = std::make_shared<bool>(false);
        downloads_->Download(
            song->perfab(),
            [id, entryStep, downloaded](float progress) {
                if (*downloaded) return;
                PlayerDataMgr* self = PlayerDataMgr::singleton();
                if (self && self->ui_) self->ui_->ShowResLoadingProgress(progress);
                if (progress < 1.0f) return;
                *downloaded = true;
                if (!self || !self->ui_) {
                    entryStep();
                    return;
                }
                self->ui_->CloseResLoading();
                self->EnterThroughLoadingWindow(id, entryStep);
            },
            [](const std::string& error) {
                engine::Log::Error(error);
                PlayerDataMgr* self = PlayerDataMgr::singleton();
                if (!self || !self->ui_) return;
                // The download window would stay drawn over the warning and wait for good.
                self->ui_->CloseResLoading();
                self->ui_->OpenWarning("Could not download song!", [] {
                    PlayerDataMgr* mgr = PlayerDataMgr::singleton();
                    if (mgr && mgr->enterGame_) mgr->enterGame_();
                });
            });
        return;
    }
    EnterThroughLoadingWindow(id, entryStep);
}

void PlayerDataMgr::EnterThroughLoadingWindow(int id, const std::function<void()>& entryStep) {
    // Decoding a song's music takes a long while (a hundred milliseconds and more for a long song):
    // it is done on a worker while the loading window shows, never inside a frame.
    const Music_TableItem* song = FindSong(id);
    std::shared_ptr<ISongPreload> preload = song && downloads_ ? downloads_->Preload(song->perfab()) : nullptr;
    if (!preload) {
        ui_->OpenBattleLoading(entryStep);
        return;
    }
    // The reader has written why; the player hears it plainly and is back on the song list.
    ui_->OpenBattleLoadingAfter(std::move(preload), entryStep, [] {
        PlayerDataMgr* self = PlayerDataMgr::singleton();
        if (!self || !self->ui_) return;
        self->ui_->OpenWarning("Could not load song!", [] {
            PlayerDataMgr* mgr = PlayerDataMgr::singleton();
            if (mgr && mgr->enterGame_) mgr->enterGame_();
        });
    });
}

}  // namespace game
