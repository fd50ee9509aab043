/*
 * Keeps the player's own songs on disk, as a table plus one package folder per song id, and makes
 * the game see them. LocalSongStore reads and rewrites the table and moves finished packages into
 * place. AddLocalSongs merges the stored rows into the game's song table and refreshes
 * LocalSongResMgr, which answers resource names from the packages. After a change to the store
 * AddLocalSongs has to run, or the table and the loader keep the earlier state.
 */
#include "songimport/LocalSongStore.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Log.h"
#include "resources/BResources.h"
#include "tables/Music_TableItem.h"
#include "tables/Table.h"
#include "tables/TableMgr.h"

namespace game::songimport {
namespace fs = std::filesystem;
namespace {

// Column names, types and descriptions, one line each. Rows written after it, in WriteRows and
// AddLocalSongs, must keep this column order and the tabs between the values.
const char* const HEADER =
    "id\tname\topen_type\topen_value\tsinger\tbasebeat\n"
    "int\tstring\tint\tint\tstring\tfloat\n"
    "song id\tsong name (resource key)\tMusicOpenType\tgold, stars or crowns\tperformer\tbeats per beat division\n";

// A leading dot marks temporary things: the table being written, ".import-" work folders and
// ".old-" packages set aside. Tidy() deletes whatever carries one.
bool IsWorkName(const std::string& name) { return !name.empty() && name[0] == '.'; }

// An unopenable file gives nullopt, while an empty one gives an empty string.
std::optional<std::string> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Answers the resource names of the local songs from their packages, and hands every other name to
// the game's package loader, so imported songs load exactly as shipped ones do.
class LocalSongResMgr : public IResMgr {
public:
    // The inner loader may be null; names that are not local then find nothing. The index is
    // filled here so lookups work at once.
    LocalSongResMgr(std::shared_ptr<IResMgr> inner, fs::path dataFolder) : inner_(std::move(inner)), store_(std::move(dataFolder)) {
        Refresh();
    }

    void Refresh() {
        names_.clear();
        for (const LocalSongRow& row : store_.Rows()) {
            // A song named "Moon" gets five keys: Music/Music_Moon, Music/Moon, Music/Moon.timing,
            // MP3/Moon and Icon/Moon. Shipped names must not collide with them, because LoadObject
            // looks here before asking the inner loader.
            names_["Music/Music_" + row.name] = {row.id, "Music/Music_" + row.name};
            names_["Music/" + row.name] = {row.id, "Music/" + row.name};
            names_["Music/" + row.name + ".timing"] = {row.id, "Music/" + row.name + ".timing"};
            names_["MP3/" + row.name] = {row.id, "Music/" + row.name};  // the list's preview is the song itself
            names_["Icon/" + row.name] = {row.id, ""};                  // no icon: the entry keeps its default
        }
        // A package replaced by a new import opens again.
        bundles_.clear();
    }
    const std::shared_ptr<IResMgr>& Inner() const { return inner_; }

    // The result is a reference, so an own map has to exist for the case without an inner loader.
    BundleMap& assetbundleMap() override { return inner_ ? inner_->assetbundleMap() : own_; }
    std::shared_ptr<engine::Asset> LoadObject(const std::string& path) override {
        auto it = names_.find(path);
        if (it == names_.end()) return inner_ ? inner_->LoadObject(path) : nullptr;
        // A known name with an empty entry ends here: the inner loader is not asked and no package
        // is opened.
        if (it->second.entry.empty()) return nullptr;
        // One package serves all the names of its song and stays open until Refresh. A failed open
        // leaves the pointer null, so the next request tries again.
        auto& bundle = bundles_[it->second.id];
        if (!bundle) {
            bundle = engine::AssetBundle::LoadFromFile(store_.PackagePath(it->second.id).string());
            if (!bundle) return nullptr;  // the package logged why
        }
        return bundle->FindByName(it->second.entry);
    }
    void AsyncLoad(const std::string& path, std::function<void(std::shared_ptr<engine::Asset>)> callback) override {
        if (names_.count(path) == 0 && inner_) {
            inner_->AsyncLoad(path, std::move(callback));
            return;
        }
        // This path is synchronous: the callback runs before AsyncLoad returns. Without an inner
        // loader, unknown names come this way too and the callback gets null.
        auto asset = LoadObject(path);
        if (callback) callback(asset);
    }
    // A local song's package is opened when the battle loads it; the shipped ones are read ahead.
    std::shared_ptr<ISongPreload> Prefetch(const std::string& path) override {
        return names_.count(path) || !inner_ ? nullptr : inner_->Prefetch(path);
    }
    std::vector<std::string> GetDependentBundlesLocalPath(const std::string& name) override {
        // A local song is never downloaded.
        if (names_.count(name)) return {};
        return inner_ ? inner_->GetDependentBundlesLocalPath(name) : std::vector<std::string>{};
    }

private:
    // The song's id, which selects the package, and the name to look up inside it.
    struct Entry {
        int id;
        std::string entry;
    };
    std::shared_ptr<IResMgr> inner_;
    LocalSongStore store_;
    std::map<std::string, Entry> names_;
    std::map<int, std::shared_ptr<engine::AssetBundle>> bundles_;
    BundleMap own_;
};

}  // namespace

LocalSongStore::LocalSongStore(fs::path dataFolder) : folder_(std::move(dataFolder) / "LocalSongs") {}

// Reads the table afresh on each call. A missing or unparsable table counts as no songs, and the
// text fields come back in the form SafeTitle and SafeComposer produce.
std::vector<LocalSongRow> LocalSongStore::Rows() const {
    std::vector<LocalSongRow> rows;
    auto text = ReadAll(TablePath());
    if (!text) return rows;
    Table<Music_TableItem> table;
    if (!table.ReadFromString(TablePath().string(), *text, false)) return rows;
    for (const Music_TableItem* item : table.Items()) {
        // Only what the importer writes is taken: ids in the local range, names that are safe keys.
        if (item->id < FIRST_LOCAL_ID || item->name.empty() || SafeTitle(item->name) != item->name) {
            engine::Log::Warning("local song row left out: " + std::to_string(item->id));
            continue;
        }
        std::ostringstream bb;
        // Stream output drops trailing zeros, so 0.5 is written back as "0.5" and not as
        // "0.500000".
        bb << item->basebeat;
        rows.push_back({item->id, item->name, SafeComposer(item->singer), bb.str()});
    }
    return rows;
}

// The result points into the caller's vector, so it is valid only while that vector lives and is
// not changed.
const LocalSongRow* LocalSongStore::Find(int id, const std::vector<LocalSongRow>& rows) const {
    for (const LocalSongRow& r : rows)
        if (r.id == id) return &r;
    return nullptr;
}

// Writes the complete table to a temporary file in the same folder, then renames it over the real
// one, so a failure leaves the earlier table in place. A folder that could not be created shows up
// as a failed write.
bool LocalSongStore::WriteRows(const std::vector<LocalSongRow>& rows, std::string& error) const {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    std::string text = HEADER;
    for (const LocalSongRow& r : rows) {
        // Open to play: open type 0, no price.
        text += std::to_string(r.id) + "\t" + r.name + "\t0\t0\t" + r.singer + "\t" + r.basebeat + "\n";
    }
    const fs::path tmp = folder_ / (".Music.txt." + std::to_string(::getpid()));
    {
        // The enclosing block closes the stream before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushed before the check, so that a full disk shows in the stream's state while the
        // write can still be given up.
        out.flush();
        if (!out) {
            fs::remove(tmp, ec);
            error = "the song table could not be written in " + folder_.string();
            return false;
        }
    }
    fs::rename(tmp, TablePath(), ec);
    if (ec) {
        fs::remove(tmp, ec);
        error = "the song table could not be written in " + folder_.string();
        return false;
    }
    return true;
}

// The work folder sits inside the songs folder so that Commit can move it into place with a plain
// rename. create_directory returns false for a name that already exists; another random number is
// then tried, eight attempts in all.
std::optional<fs::path> LocalSongStore::MakeWorkFolder(std::string& error) const {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    std::random_device rd;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const fs::path work = folder_ / (".import-" + std::to_string(::getpid()) + "-" + std::to_string(rd() % 1000000));
        if (fs::create_directory(work, ec)) return work;
    }
    error = "no room to work in " + folder_.string();
    return std::nullopt;
}

// Puts a finished package in place and records its row. The order is: set the old package aside,
// move the new one in, write the table, delete the old one. When a later step fails, the earlier
// ones are undone, so the table and the package folder stay in step. On success builtFolder no
// longer exists, having been renamed.
bool LocalSongStore::Commit(const fs::path& builtFolder, const LocalSongRow& row, std::string& error) const {
    std::error_code ec;
    std::vector<LocalSongRow> rows = Rows();
    const fs::path target = SongFolder(row.id);
    const fs::path old = folder_ / (".old-" + std::to_string(row.id) + "-" + std::to_string(::getpid()));
    const bool hadOld = fs::exists(target, ec);
    if (hadOld) {
        fs::rename(target, old, ec);
        if (ec) {
            error = "the earlier import of this song could not be replaced";
            return false;
        }
    }
    fs::rename(builtFolder, target, ec);
    if (ec) {
        if (hadOld) fs::rename(old, target, ec);
        error = "the song could not be put in place in " + folder_.string();
        return false;
    }
    auto same = std::find_if(rows.begin(), rows.end(), [&](const LocalSongRow& r) { return r.id == row.id; });
    // A repeated import keeps its place in the table; a new song goes to the end.
    if (same != rows.end()) *same = row;
    else rows.push_back(row);
    if (!WriteRows(rows, error)) {
        fs::remove_all(target, ec);
        if (hadOld) fs::rename(old, target, ec);
        return false;
    }
    // Only now is the old package no longer needed for going back. A failed delete is ignored,
    // since the dotted name lets Tidy() clear it later.
    if (hadOld) fs::remove_all(old, ec);
    return true;
}

bool LocalSongStore::Remove(int id, std::string& error) const {
    std::vector<LocalSongRow> rows = Rows();
    auto it = std::find_if(rows.begin(), rows.end(), [&](const LocalSongRow& r) { return r.id == id; });
    if (it == rows.end()) {
        error = "there is no imported song " + std::to_string(id);
        return false;
    }
    rows.erase(it);
    // The row goes first: a package without a row is never read, and Tidy() removes it.
    if (!WriteRows(rows, error)) return false;
    std::error_code ec;
    // The result is not checked: with its row gone, the song counts as removed even if files
    // remain.
    fs::remove_all(SongFolder(id), ec);
    return true;
}

// Deletes everything in the songs folder except the table and the folders of listed songs. Work
// folders go as well, without a check for an import still using them, so none may be running.
void LocalSongStore::Tidy() const {
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) return;
    std::set<std::string> keep{"Music.txt"};
    for (const LocalSongRow& r : Rows()) keep.insert(std::to_string(r.id));
    // Collected first and deleted afterwards, so the folder does not change under the iterator.
    std::vector<fs::path> gone;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        if (IsWorkName(name) || keep.count(name) == 0) gone.push_back(entry.path());
    }
    for (const fs::path& p : gone) fs::remove_all(p, ec);
}

// Reduces text to a name usable as a resource key and a table field. Each run of other characters
// between kept ones becomes one space: "a/b.mid" gives "a b mid". Dots, slashes and tabs never
// survive. Running it on its own result changes nothing, which Rows() relies on to recognise valid
// names. Text with no kept character gives an empty string.
std::string SafeTitle(const std::string& text) {
    std::string out;
    bool gap = false;
    for (unsigned char c : text) {
        const bool keep = std::isalnum(c) || c == '-' || c == '_' || c == '\'' || c == '(' || c == ')' || c == ',' ||
                          c == '!' || c == '&' || c == '+';
        if (!keep) {
            // The space is only noted here and added when a kept character follows; at the start
            // of the text it is not even noted.
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += static_cast<char>(c);
        // Checked after adding, so the result can reach 41: 39 characters, then a space and a
        // letter in one pass.
        if (out.size() >= 40) break;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string SafeComposer(const std::string& text) {
    // Valid UTF-8 sequences are kept whole; control characters (tabs, line breaks) and broken bytes
    // become spaces, runs of spaces one.
    std::string out;
    size_t i = 0;
    auto space = [&] {
        if (!out.empty() && out.back() != ' ') out += ' ';
    };
    // The limit is in bytes and tested before a character is added whole, so the result can reach
    // 63: 59 bytes plus a four-byte character.
    while (i < text.size() && out.size() < 60) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0x41 is 1, 0xC3 >> 5 is 0x6 so 2, 0xE2 >> 4 is 0xE so 3,
        // 0xF0 >> 3 is 0x1E so 4. A stray continuation byte such as 0x80 gives 0 and counts as
        // broken.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && i + len <= text.size();
        for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!ok) {
            space();
            // Only one byte is skipped, so a valid character right after a broken one is not lost.
            ++i;
            continue;
        }
        if (len == 1 && (c < 0x20 || c == 0x7F || c == ' ')) {
            space();
        } else {
            out.append(text, i, len);
        }
        i += len;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (!out.empty() && out.front() == ' ') out.erase(0, 1);
    return out;
}

// Brings the local rows of the game's song table in line with the store. Current rows are split
// into local ones by id and shipped names in lower case; the stored rows are then filtered,
// parsed, and used to update, remove or append. Shipped rows are only read. Calling it again with
// an unchanged store adds no duplicates.
void AddLocalSongs(TableMgr& tables, const fs::path& dataFolder, bool tidy) {
    LocalSongStore store(dataFolder);
    if (tidy) store.Tidy();
    std::set<std::string> shipped;
    std::map<int, Music_TableItem*> present;
    for (Music_TableItem* row : tables.MusicTable.Items()) {
        if (row->IsLocal()) present[row->id] = row;
        else shipped.insert(Lower(row->name));
    }
    // Called again after an import or a removal: rows that stay are updated in place (windows may
    // still point at them), removed ones go, new ones are added at the end.
    std::string text = HEADER;
    std::set<int> kept;
    for (const LocalSongRow& r : store.Rows()) {
        // Compared without regard to ASCII case, so "moon" clashes with "Moon". The row stays in
        // the stored table, but as it is not marked as kept, a copy already in the game's table is
        // removed below.
        if (shipped.count(Lower(r.name))) {
            engine::Log::Warning("local song " + std::to_string(r.id) + " is named like a shipped song and is left out: " + r.name);
            continue;
        }
        text += std::to_string(r.id) + "\t" + r.name + "\t0\t0\t" + r.singer + "\t" + r.basebeat + "\n";
        kept.insert(r.id);
    }
    Table<Music_TableItem> local;
    // The filtered text goes through the table's own parser, so the new rows are built the same
    // way as rows read from a file.
    local.ReadFromString(store.TablePath().string(), text, false);
    for (Music_TableItem* fresh : local.Items()) {
        if (auto it = present.find(fresh->id); it != present.end()) {
            it->second->name = fresh->name;
            it->second->singer = fresh->singer;
            it->second->basebeat = fresh->basebeat;
            it->second->open_type = fresh->open_type;
            it->second->open_value = fresh->open_value;
            // Taken out of the new table once copied, so that the append below adds only songs not
            // yet present.
            local.RemoveRow(std::to_string(fresh->id));
        }
    }
    for (const auto& [id, row] : present)
        if (!kept.count(id)) tables.MusicTable.RemoveRow(std::to_string(id));
    tables.MusicTable.AppendRowsFrom(local);
    // The loader keeps its own index of names and open packages, so it has to follow the change;
    // if the wrapper is not installed, nothing is done.
    if (auto* wrapper = dynamic_cast<LocalSongResMgr*>(BResources::resLoader.get())) wrapper->Refresh();
}

// Wraps the current resource loader so that local names are answered first. The game's own loader
// must already be set, because the one found here becomes the inner loader for all other names. A
// repeated call only refreshes the wrapper: wrappers do not nest, and the data folder of the first
// call stays in use.
void InstallLocalSongResources(const fs::path& dataFolder) {
    if (auto* wrapper = dynamic_cast<LocalSongResMgr*>(BResources::resLoader.get())) {
        wrapper->Refresh();
        return;
    }
    BResources::resLoader = std::make_shared<LocalSongResMgr>(BResources::resLoader, dataFolder);
}

}  // namespace game::songimport
