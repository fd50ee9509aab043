#pragma once
// The process-wide save store: a few bookkeeping values and the player record, loaded at start-up
// from "/op.d0" (or its backup "/op.d1") in the persistent folder and written back on request.
//
// Writing is crash-safe: each file is written to a temporary file in the same folder, flushed and
// renamed into place, and the folder is flushed after the rename, so either name always holds a
// complete save. A file that cannot be used is moved aside under a new name before anything could
// overwrite it, and a damaged main file is never copied over the backup.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "progress/ModelDataBase.h"
#include "progress/PlayerData.h"
#include "progress/SaveFileSystem.h"
#include "progress/SaveWriter.h"

namespace game {

struct ModelsDataKey {
    static inline const std::string VERSION = "__version";
    static inline const std::string LAST_TIMESTAMP = "__last";
    static inline const std::string SAVE_FILE_ID = "__fileId";
    static inline const std::string UID = "uid";
    static inline const std::string USER_INFO = "user";
    static inline const std::string DATA = "_data";
};

class Models : public ModelDataBase {
public:
    static inline const std::string SAVE_FILE_NAME = "/op.d0";
    static inline const std::string SAVE_FILE_NAME_BAK = "/op.d1";
    // The game ships with plain saves; a deployment may switch encryption on (VexaUtil's key).
    static inline bool SAVE_ENCODE = false;
    // A save file larger than this, or whose JSON nests deeper, is unreadable (kept aside like a
    // damaged one): a save is some tens of kilobytes and four levels deep.
    static constexpr std::uint64_t MAX_SAVE_BYTES = 64ull << 20;
    static constexpr int MAX_SAVE_DEPTH = 64;

    // The store, created on first access in the folder set below (else the engine's persistent path).
    static Models& Instance();
    static void SetPersistentDataPath(std::string path);
    static void ResetInstanceForTests();

    explicit Models(std::string persistentDataPath,
                    std::shared_ptr<SaveFileSystem> fileSystem = PosixSaveFileSystem::Shared(),
                    std::function<SaveWriter::Clock::time_point()> clock = SaveWriter::Clock::now);
    ~Models() override;
    Models(const Models&) = delete;
    Models& operator=(const Models&) = delete;

    // Fills in a new player when no save could be loaded. The player data manager installs its own;
    // the default gives a random GUID, today's date and 15 gold.
    std::function<void(Models&)> initDefaultPlayerData;

    void Init();
    bool LoadSave() { return LoadFromFile(); }
    bool LoadFromDefaultConfig() { return false; }
    // Writes at once on the caller's thread. Never throws: a failed write logs, returns false, leaves
    // Dirty set and keeps the save for the retries (Update, or the writer thread).
    bool SaveToFile(bool force);
    // Why the last save failed ("" once one succeeds): the game tells the player. Saves are written
    // on the writer's thread, so this is a copy taken under a lock.
    std::string SaveError() const;
    // The game's way to save: the bytes are made here and handed to the writer, which writes them on
    // its thread once StartSaveThread ran (at once without it) and retries a failure with a growing
    // pause until it succeeds. Returns the save's number (see LastWrittenSave).
    std::uint64_t RequestSave();
    // Saves are written on a worker thread from now on; the frame never waits for the disk.
    void StartSaveThread();
    // Quitting: a waiting save is tried once more and the writer is waited for. True when every save
    // is on the disk.
    bool FinishSaves();
    // Waits until no save is being written and none is due (tests, benchmarks).
    void WaitForSaves() { writer_->WaitIdle(); }
    bool SavePending() const { return writer_->Pending(); }
    std::uint64_t LastWrittenSave() const { return writer_->LastWritten(); }
    SaveWriter& Writer() { return *writer_; }
    bool SaveFileBak();
    void RemoveSave();
    void Update();
    void NotifySaveData() { needSaveData = true; }

    Json GetJsonData() const override;
    // Throws when a member has the wrong type; the loader then treats the file as unusable.
    bool InitWithJson(const Json& data) override;
    void ResetData();

    PlayerData& GetPlayerData() { return playerData; }
    const PlayerData& GetPlayerData() const { return playerData; }
    const std::string& GetUid() const { return strUid; }
    void SetUid(std::string uid);
    bool GetIsNew() const { return nLastTimestamp <= 0; }
    const std::string& GetSaveFileId() const { return strSaveFileId; }
    void SetSaveFileId(std::string str) { strSaveFileId = std::move(str); }
    std::int64_t GetLastTimestamp() const { return nLastTimestamp; }
    // Seconds, from the time stamp inside the save file id; 0 while the save has no id yet.
    std::int64_t GetFirstTimestamp();
    // 0 when the version text is not a number.
    int GetVersion() const;
    std::optional<std::string> GetData(const std::string& key) const;
    void SetData(const std::string& key, std::string val);
    bool RemoveData(const std::string& key);

    std::string GetSaveFilePath() const { return folder_ + SAVE_FILE_NAME; }
    std::string GetBakSaveFilePath() const { return folder_ + SAVE_FILE_NAME_BAK; }
    const std::string& GetPersistentDataPath() const { return folder_; }

    bool LoadFromFile();
    void CheckSaveUid();
    // Uppercase hexadecimal milliseconds since 1970, "-", uppercase hexadecimal of a random number
    // from 10000000 up to (not including) 99999999.
    static std::string MakeSaveFileId();

    std::int64_t nLastTimestamp = -1;
    std::string strVersion = "1";
    std::string strUid = "1000";
    PlayerData playerData;
    std::string strSaveFileId;
    std::int64_t nFirstTimestamp = -1;
    std::unordered_map<std::string, std::string> dicData;
    bool needSaveData = false;

private:
    enum class LoadResult { Missing, Loaded, Unusable };
    // The values a save holds, kept while a file is read so a failure halfway can put them back.
    struct Values {
        std::int64_t nLastTimestamp;
        std::string strVersion, strUid;
        PlayerData playerData;
        std::string strSaveFileId;
        std::int64_t nFirstTimestamp;
        std::unordered_map<std::string, std::string> dicData;
    };
    Values TakeValues() const;
    // The save's JSON from a copy of the values (any thread).
    static Json JsonOf(const Values& v);
    void PutValues(Values v);
    // The save's text from the current values; `changes` is the setters' count it includes.
    std::string BuildSaveText(std::uint64_t& changes) const;
    // The file side of one save (backup copy, then the main file); runs on the writer's thread.
    bool WriteSaveText(const std::string& text, std::uint64_t changes);
    void MarkChanged();
    void SetSaveError(const std::string& reason);
    enum class WriteResult { Failed, WrittenNotFlushed, Done };

    void InitDB();
    LoadResult TryLoadFile(const std::string& path, std::string& bytes);
    bool IsUsableSave(const std::string& bytes) const;
    WriteResult WriteAtomic(const std::string& path, const std::string& bytes, std::string& error);
    bool KeepAside(const std::string& path);
    // Something that is not a regular file (a folder, a pipe, a link to nothing) where a save file
    // belongs is moved aside like a damaged save; false when it is there and could not be moved.
    bool ClearNonFile(const std::string& path);
    bool CopyMainToBackup();
    void DefaultNewPlayer();

    std::string folder_;
    std::shared_ptr<SaveFileSystem> fs_;
    // Counts the setters' changes, so a save written after a later change leaves Dirty set.
    std::atomic<std::uint64_t> changes_{0};
    mutable std::mutex saveErrorLock_;
    std::string saveError_;
    std::unique_ptr<SaveWriter> writer_;
    // What the main file holds when this store knows it to be a good save (it loaded or wrote it);
    // the backup copy is taken from here so a file damaged on disk is never copied.
    std::optional<std::string> mainBytes_;
    // A damaged file that could not be moved aside; it is moved before anything replaces it.
    bool mainSuspect_ = false;
    bool bakSuspect_ = false;

    static std::mutex s_instanceLock;
    static std::unique_ptr<Models> s_instance;
    static std::optional<std::string> s_path;
};

}  // namespace game
