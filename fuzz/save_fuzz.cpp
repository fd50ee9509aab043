// Save files. A save lives on the player's device and can be damaged, truncated or edited by hand, so
// every byte of it is outside data. The bytes are the main save "op.d0" (and, in a second run, the
// backup "op.d1" behind a damaged main file), read by the store exactly as at start-up, plain and
// encrypted.
//
// The store must never throw. A save it accepts must come back unchanged through its own writing:
// saved and loaded again, the records are the same.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "progress/Models.h"
#include "progress/SaveFileSystem.h"

namespace {

const std::string FOLDER = "/fuzz-save";

// The save folder in memory: nothing touches the disk, and each input starts from an empty folder.
class MemoryFileSystem : public game::SaveFileSystem {
public:
    std::map<std::string, std::string> files;

    bool Exists(const std::string& path) override { return files.count(path) != 0; }
    game::FsResult ReadFile(const std::string& path, std::string& bytes) override {
        auto it = files.find(path);
        if (it == files.end()) return game::FsResult::Fail("No such file or directory");
        bytes = it->second;
        return game::FsResult::Ok();
    }
    game::FsResult WriteFile(const std::string& path, std::string_view bytes) override {
        files[path] = std::string(bytes);
        return game::FsResult::Ok();
    }
    game::FsResult Rename(const std::string& from, const std::string& to) override {
        auto it = files.find(from);
        if (it == files.end()) return game::FsResult::Fail("No such file or directory");
        std::string bytes = std::move(it->second);
        files.erase(it);
        files[to] = std::move(bytes);
        return game::FsResult::Ok();
    }
    game::FsResult SyncFolder(const std::string&) override { return game::FsResult::Ok(); }
    game::FsResult Remove(const std::string& path) override {
        files.erase(path);
        return game::FsResult::Ok();
    }
    game::FsResult CreateFolder(const std::string&) override { return game::FsResult::Ok(); }
};

// The store's records without the time stamp of the moment they were written.
game::ModelDataBase::Json Records(const game::Models& models) {
    game::ModelDataBase::Json j = models.GetJsonData();
    j.erase(game::ModelsDataKey::LAST_TIMESTAMP);
    return j;
}

void LoadAndRoundTrip(const std::map<std::string, std::string>& files) {
    auto fs = std::make_shared<MemoryFileSystem>();
    fs->files = files;
    game::Models models(FOLDER, fs);
    if (!models.LoadFromFile()) return;
    models.GetFirstTimestamp();
    models.GetVersion();

    const auto before = Records(models);
    fuzz::Require(models.SaveToFile(true), "an accepted save can be written");
    game::Models again(FOLDER, fs);
    fuzz::Require(again.LoadFromFile(), "a written save loads");
    fuzz::Require(Records(again) == before, "a written save loads to the same records");
}

void Run(std::string_view bytes) {
    const std::string save(bytes);
    LoadAndRoundTrip({{FOLDER + game::Models::SAVE_FILE_NAME, save}});
    // The backup is read when the main file is damaged.
    LoadAndRoundTrip({{FOLDER + game::Models::SAVE_FILE_NAME, "{"}, {FOLDER + game::Models::SAVE_FILE_NAME_BAK, save}});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::AsText(data, size);
    game::Models::SAVE_ENCODE = false;
    Run(bytes);
    // A deployment may encrypt its saves; the same bytes then go through Base64 and AES first.
    game::Models::SAVE_ENCODE = true;
    Run(bytes);
    game::Models::SAVE_ENCODE = false;
    return 0;
}
