// Save files. A save lives on the player's device and can be damaged, truncated or edited by hand, so
// every byte of it is outside data. The bytes are the main save "op.d0" (and, in a second run, the
// backup "op.d1" behind a damaged main file), read by the store exactly as at start-up, plain and
// encrypted.
//
// The store must never throw. A save it accepts must come back unchanged through its own writing:
// saved and loaded again, the records are the same.
//
// Large inputs: an input that starts with "--big:N\n" holds three parts, PREFIX, UNIT and SUFFIX,
// separated by lines "--"; the save read is PREFIX, UNIT repeated N times, then SUFFIX (at most a little
// over the reader's 64 MiB limit). Small mutations then reach nesting tens of thousands deep and files
// past the size limit.
#include <cstdint>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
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
    // Names taken by something that is not a regular file (a folder).
    std::set<std::string> folders;

    bool Exists(const std::string& path) override { return files.count(path) != 0; }
    bool Occupied(const std::string& path) override { return files.count(path) != 0 || folders.count(path) != 0; }
    std::optional<std::uint64_t> FileSize(const std::string& path) override {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second.size();
    }
    game::FsResult ReadFile(const std::string& path, std::string& bytes) override {
        auto it = files.find(path);
        if (it == files.end()) return game::FsResult::Fail("No such file or directory");
        bytes = it->second;
        return game::FsResult::Ok();
    }
    game::FsResult WriteFile(const std::string& path, std::string_view bytes) override {
        if (folders.count(path) != 0) return game::FsResult::Fail("Is a directory");
        files[path] = std::string(bytes);
        return game::FsResult::Ok();
    }
    game::FsResult Rename(const std::string& from, const std::string& to) override {
        if (folders.count(to) != 0) return game::FsResult::Fail("Is a directory");
        if (folders.erase(from) != 0) {
            folders.insert(to);
            return game::FsResult::Ok();
        }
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

void LoadAndRoundTrip(const std::map<std::string, std::string>& files, const std::set<std::string>& folders = {}) {
    auto fs = std::make_shared<MemoryFileSystem>();
    fs->files = files;
    fs->folders = folders;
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

// "--big:N" inputs grow into PREFIX + N × UNIT + SUFFIX; anything else is the save as it is.
std::string Expand(std::string_view bytes) {
    constexpr std::string_view tag = "--big:";
    if (bytes.substr(0, tag.size()) != tag) return std::string(bytes);
    std::string_view rest = bytes.substr(tag.size());
    const size_t eol = rest.find('\n');
    if (eol == std::string_view::npos) return std::string(bytes);
    unsigned long long count = 0;
    for (char c : rest.substr(0, eol)) {
        if (c < '0' || c > '9') return std::string(bytes);
        count = std::min<unsigned long long>(count * 10 + static_cast<unsigned>(c - '0'), 1ull << 40);
    }
    rest.remove_prefix(eol + 1);
    const size_t a = rest.find("\n--\n");
    if (a == std::string_view::npos) return std::string(bytes);
    const size_t b = rest.find("\n--\n", a + 4);
    if (b == std::string_view::npos) return std::string(bytes);
    const std::string_view prefix = rest.substr(0, a), unit = rest.substr(a + 4, b - a - 4), suffix = rest.substr(b + 4);
    // Just past the reader's limit is as far as a test needs to go.
    const unsigned long long cap = (game::Models::MAX_SAVE_BYTES + 1024) / std::max<size_t>(unit.size(), 1);
    count = unit.empty() ? 0 : std::min(count, cap);
    std::string out;
    out.reserve(prefix.size() + unit.size() * count + suffix.size());
    out += prefix;
    for (unsigned long long i = 0; i < count; ++i) out += unit;
    out += suffix;
    return out;
}

void Run(std::string_view bytes) {
    const std::string save = Expand(bytes);
    const std::string mainPath = FOLDER + game::Models::SAVE_FILE_NAME, bakPath = FOLDER + game::Models::SAVE_FILE_NAME_BAK;
    LoadAndRoundTrip({{mainPath, save}});
    // The backup is read when the main file is damaged, or when a folder stands in the main file's place.
    LoadAndRoundTrip({{mainPath, "{"}, {bakPath, save}});
    LoadAndRoundTrip({{bakPath, save}}, {mainPath, mainPath + ".tmp"});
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
