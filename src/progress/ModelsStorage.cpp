// Models: reading and writing the two save files.
#include <exception>

#include "app/VexaUtil.h"
#include "engine/core/Log.h"
#include "progress/Models.h"

namespace game {

namespace {

// Runs one file operation; a file system that throws counts as one that failed.
template <class F>
FsResult Guarded(F&& op) {
    try {
        return op();
    } catch (const std::exception& e) {
        return FsResult::Fail(e.what());
    } catch (...) {
        return FsResult::Fail("unknown failure");
    }
}

void LogJsonError(const std::string& path, const std::string& what) {
    engine::Log::Error("Json Error: " + path);
    engine::Log::Error("Json Error: " + what);
}

}  // namespace

// Missing means that nothing at all occupies the path, so the caller has nothing to move. Every
// other failure is Unusable, which makes LoadFromFile rename the file away before a save could
// replace it. After Loaded, bytes holds the exact file text, which the caller may keep as the
// known good content.
Models::LoadResult Models::TryLoadFile(const std::string& path, std::string& bytes) {
    if (!fs_->Exists(path)) {
        if (!fs_->Occupied(path)) return LoadResult::Missing;
        LogJsonError(path, "not a regular file");
        return LoadResult::Unusable;
    }
    // The limit is 64 shifted left by 20 bits, so shifting it back gives "larger than 64 MiB".
    const std::string tooLarge = "larger than " + std::to_string(MAX_SAVE_BYTES >> 20) + " MiB";
    // Told from its size when the disk can say it, so an oversized file is never read into memory.
    if (std::optional<std::uint64_t> size = fs_->FileSize(path); size && *size > MAX_SAVE_BYTES) {
        LogJsonError(path, tooLarge + " (" + std::to_string(*size) + " bytes)");
        return LoadResult::Unusable;
    }
    FsResult r = fs_->ReadFile(path, bytes);
    if (!r.ok) {
        LogJsonError(path, r.error);
        return LoadResult::Unusable;
    }
    // The size is tested again on what was really read, because FileSize may give no value and the
    // file may have grown since it was asked.
    if (bytes.size() > MAX_SAVE_BYTES) {
        LogJsonError(path, tooLarge + " (" + std::to_string(bytes.size()) + " bytes)");
        bytes.clear();
        return LoadResult::Unusable;
    }
    Json data;
    try {
        data = VexaUtil::JsonFromFileText(bytes, SAVE_ENCODE, MAX_SAVE_DEPTH);
    } catch (const std::exception& e) {
        LogJsonError(path, e.what());
        return LoadResult::Unusable;
    }
    // Values are read into the store only when the whole file reads; a failure halfway leaves the
    // store as it was so the backup starts from the same clean state.
    Values before = TakeValues();
    try {
        InitWithJson(data);
    } catch (const std::exception& e) {
        PutValues(std::move(before));
        LogJsonError(path, e.what());
        return LoadResult::Unusable;
    }
    return LoadResult::Loaded;
}

// The text is loaded into a separate Models, so the check covers everything a real load would
// reject while the live values, which the game may be using on another thread, stay untouched.
bool Models::IsUsableSave(const std::string& bytes) const {
    try {
        if (bytes.size() > MAX_SAVE_BYTES) return false;
        Models scratch(folder_, fs_);
        scratch.InitWithJson(VexaUtil::JsonFromFileText(bytes, SAVE_ENCODE, MAX_SAVE_DEPTH));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Renames the file to its own name plus ".bad-" and the time stamp. Callers store the negated
// result in mainSuspect_ or bakSuspect_, so a file that could not be moved is tried again before
// the next write.
bool Models::KeepAside(const std::string& path) {
    std::string stamp = std::to_string(VexaUtil::GetTimeStamp(false));
    std::string target = path + ".bad-" + stamp;
    // A rename may replace an existing target, which would lose a file kept earlier. If
    // "op.d0.bad-S" is taken, "op.d0.bad-S-1" is tried, then "op.d0.bad-S-2", until a name is
    // free.
    for (int n = 1; fs_->Occupied(target); ++n) target = path + ".bad-" + stamp + "-" + std::to_string(n);
    FsResult r = Guarded([&] { return fs_->Rename(path, target); });
    if (!r.ok) {
        engine::Log::Error("Unreadable save " + path + " could not be kept aside: " + r.error);
        return false;
    }
    // The result is ignored because the file already has its new name; a failed flush does not
    // undo that.
    Guarded([&] { return fs_->SyncFolder(folder_); });
    engine::Log::Warning("Unreadable save " + path + " kept as " + target);
    return true;
}

bool Models::LoadFromFile() {
    // A temporary file is what a save interrupted before its rename leaves; the names it would have
    // replaced still hold complete saves.
    Guarded([&] { return fs_->Remove(GetSaveFilePath() + ".tmp"); });
    Guarded([&] { return fs_->Remove(GetBakSaveFilePath() + ".tmp"); });

    std::string bytes;
    const std::string mainPath = GetSaveFilePath();
    LoadResult main = TryLoadFile(mainPath, bytes);
    if (main == LoadResult::Loaded) {
        engine::Log::Info("Load Local Save!!!" + mainPath);
        mainBytes_ = bytes;
        mainSuspect_ = false;
        CheckSaveUid();
        return true;
    }
    // From here the main file is not known to be good. With mainBytes_ empty, CopyMainToBackup has
    // to read and check whatever lies there before it may replace the backup.
    mainBytes_.reset();
    if (main == LoadResult::Unusable) mainSuspect_ = !KeepAside(mainPath);

    const std::string bakPath = GetBakSaveFilePath();
    LoadResult bak = TryLoadFile(bakPath, bytes);
    if (bak == LoadResult::Loaded) {
        engine::Log::Info("Load Local Bak Save!!!");
        // The backup's text is not put in mainBytes_, since it says nothing about the main file.
        // The next save finds no main file, or a suspect one, and so leaves this backup alone
        // until a new main file is written.
        bakSuspect_ = false;
        CheckSaveUid();
        return true;
    }
    if (bak == LoadResult::Unusable) bakSuspect_ = !KeepAside(bakPath);
    engine::Log::Info("Local Save Not Found");
    return false;
}

bool Models::ClearNonFile(const std::string& path) {
    if (fs_->Exists(path) || !fs_->Occupied(path)) return true;
    return KeepAside(path);
}

// Failed means the new bytes did not get the final name, WrittenNotFlushed that they did but the
// folder flush failed, so a power cut might still undo the rename. Only Done counts as a finished
// save.
Models::WriteResult Models::WriteAtomic(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string tmp = path + ".tmp";
    if (!ClearNonFile(tmp) || !ClearNonFile(path)) {
        error = "something that is not a file is in the place of " + path + " and could not be moved";
        return WriteResult::Failed;
    }
    FsResult r = Guarded([&] { return fs_->WriteFile(tmp, bytes); });
    if (r.ok) {
        r = Guarded([&] { return fs_->Rename(tmp, path); });
        if (r.ok) {
            r = Guarded([&] { return fs_->SyncFolder(folder_); });
            if (r.ok) return WriteResult::Done;
            error = r.error;
            return WriteResult::WrittenNotFlushed;
        }
    }
    error = r.error;
    // Only the temporary file is removed; whatever the final name held before stays for the next
    // load.
    Guarded([&] { return fs_->Remove(tmp); });
    return WriteResult::Failed;
}

bool Models::SaveFileBak() {
    // A failed copy never stops the save that follows it.
    try {
        return CopyMainToBackup();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Save Bak Error:") + e.what());
    } catch (...) {
        engine::Log::Error("Save Bak Error:unknown failure");
    }
    return false;
}

bool Models::CopyMainToBackup() {
    const std::string mainPath = GetSaveFilePath();
    if (!fs_->Exists(mainPath)) return false;
    if (mainSuspect_) {
        // A suspect main file is never a source for the backup, so the copy ends here whether or
        // not the move works. If it fails, the flag stays set and WriteSaveText tries once more.
        mainSuspect_ = !KeepAside(mainPath);
        return false;
    }
    std::string content;
    if (mainBytes_) {
        content = *mainBytes_;
    } else {
        // A main file this store has not read itself (it appeared after start-up): copy it only when
        // it is a usable save.
        FsResult r = fs_->ReadFile(mainPath, content);
        if (!r.ok) {
            engine::Log::Error("Save Bak Error:" + r.error);
            return false;
        }
        if (!IsUsableSave(content)) {
            mainSuspect_ = !KeepAside(mainPath);
            return false;
        }
    }
    const std::string bakPath = GetBakSaveFilePath();
    if (bakSuspect_) {
        bakSuspect_ = !KeepAside(bakPath);
        if (bakSuspect_) {
            engine::Log::Error("Save Bak Error:the unreadable backup could not be kept aside");
            return false;
        }
    }
    std::string error;
    // A backup that was renamed but not flushed also counts as failed. WriteSaveText ignores the
    // result, so this only reaches the log.
    if (WriteAtomic(bakPath, content, error) != WriteResult::Done) {
        engine::Log::Error("Save Bak Error:" + error);
        return false;
    }
    return true;
}

std::string Models::BuildSaveText(std::uint64_t& changes) const {
    // The count is read before the text is made. Read afterwards, it could include a change the
    // text lacks, and WriteSaveText would then clear Dirty for a change that was not saved.
    changes = changes_.load();
    return VexaUtil::JsonToFileText(GetJsonData(), SAVE_ENCODE);
}

bool Models::SaveToFile(bool force) {
    // Without force nothing is written, and the false returned here records no error.
    if (!force) return false;
    std::uint64_t changes = 0;
    std::string text;
    try {
        text = BuildSaveText(changes);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Save Error:") + e.what());
        // The writer is not given this save, so the reason has to be recorded here rather than in
        // WriteSaveText.
        SetSaveError(e.what());
        return false;
    }
    return writer_->WriteNow(std::move(text), changes);
}

void Models::SetSaveError(const std::string& reason) {
    std::lock_guard<std::mutex> lk(saveErrorLock_);
    saveError_ = reason;
}

std::string Models::SaveError() const {
    std::lock_guard<std::mutex> lk(saveErrorLock_);
    return saveError_;
}

// The old main file goes to the backup before the new text replaces it, so the backup normally
// trails by one save: after saving A and then B, "/op.d1" holds A and "/op.d0" holds B.
bool Models::WriteSaveText(const std::string& text, std::uint64_t changes) {
    auto fail = [this](const std::string& reason) {
        engine::Log::Error("Save Error:" + reason);
        // An empty reason is replaced because an empty SaveError means that the last save
        // succeeded.
        SetSaveError(reason.empty() ? std::string("unknown failure") : reason);
        return false;
    };
    try {
        FsResult folder = fs_->CreateFolder(folder_);
        if (!folder.ok) return fail(folder.error);
        SaveFileBak();
        const std::string mainPath = GetSaveFilePath();
        if (mainSuspect_) {
            mainSuspect_ = !KeepAside(mainPath);
            // Never write over a damaged save nobody could rescue.
            if (mainSuspect_) {
                SetSaveError("the damaged save " + mainPath + " could not be kept aside");
                return false;
            }
        }
        std::string error;
        WriteResult w = WriteAtomic(mainPath, text, error);
        // Even when the folder flush failed, the main name already holds the new text, so the next
        // backup copy must come from it and not from the older bytes.
        if (w != WriteResult::Failed) mainBytes_ = text;
        if (w != WriteResult::Done) return fail(error);
        // A setter that ran after these bytes were made keeps the flag for the next save.
        Dirty = false;
        // Compared after the flag is cleared, so a change counted just before the clearing is
        // still noticed. If the text was made at count 7 and a setter has since raised it to 8,
        // Dirty stays true.
        if (changes_.load() != changes) Dirty = true;
        SetSaveError("");
        return true;
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("unknown failure");
    }
}

// Deletes both files but leaves the values in memory and any files kept aside, so a later save
// writes the current player again.
void Models::RemoveSave() {
    // Nothing waiting may bring the files back, and no write may be halfway through.
    writer_->Discard();
    // The lock is held to the end because the writing code also uses mainBytes_ and the two
    // suspect flags reset below.
    std::lock_guard<std::mutex> files(writer_->FileLock());
    const std::string mainPath = GetSaveFilePath();
    if (fs_->Exists(mainPath)) {
        fs_->Remove(mainPath);
        engine::Log::Info("===>Remove Save:" + mainPath);
    }
    const std::string bakPath = GetBakSaveFilePath();
    if (fs_->Exists(bakPath)) {
        fs_->Remove(bakPath);
        engine::Log::Info("===>Remove Bak Save:" + bakPath);
    }
    // Forgetting the old text means a main file that appears later is read and checked, instead of
    // the removed save being copied to the backup.
    mainBytes_.reset();
    mainSuspect_ = bakSuspect_ = false;
}

}  // namespace game
