/*
 * Keeps one process-wide table from file path to size, modification time and MD5, guarded by a
 * mutex. HashOf compares a file's current stamp with the stored one and reads the content only
 * when they differ; Remember fills the table without reading. Open replaces the table with what
 * the memo file holds, so it belongs before the lookups, and new results reach the disk only
 * through Save, which Refresh calls at its end.
 */
#include "resources/FileHashMemo.h"

#include <openssl/evp.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "resources/AssetConfig.h"

namespace game {
namespace {

struct Entry {
    uintmax_t size = 0;
    int64_t time = 0;  // modification time in the file system's clock ticks
    std::string md5;
};

struct Memo {
    std::mutex mutex;
    std::string path;
    std::map<std::string, Entry> entries;
    // Set when HashOf or Remember stores an entry; cleared by Open, Reset and a successful Save.
    bool dirty = false;
    // Counts attempts by HashOf, including files that turned out unreadable.
    int hashed = 0;
};

Memo& TheMemo() {
    // Built on first use; C++ makes this initialization thread-safe.
    static Memo memo;
    return memo;
}

std::optional<std::pair<uintmax_t, int64_t>> Stamp(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return std::pair{size, static_cast<int64_t>(time.time_since_epoch().count())};
}

// Reads the file in pieces: memory stays small whatever its size.
std::string HashFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return {};
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The final read usually comes up short and puts the stream in a failed state, yet gcount
        // still reports its bytes. A 2.5 MiB file is hashed as 1, 1 and 0.5 MiB.
        if (in.gcount() > 0) EVP_DigestUpdate(ctx, buffer.data(), static_cast<size_t>(in.gcount()));
    }
    // The loop also ends on a read error; only end of file means that the whole content was
    // hashed. The context is freed before either return.
    const bool ok = in.eof();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx, digest, &len);
    EVP_MD_CTX_free(ctx);
    if (!ok) return {};
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < len; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

}  // namespace

void FileHashMemo::Open(const std::string& memoPath) {
    Memo& m = TheMemo();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.path = memoPath;
    m.entries.clear();
    m.dirty = false;
    std::string text;
    if (memoPath.empty() || !assetfile::ReadAll(memoPath, text)) return;
    const auto j = nlohmann::json::parse(text, nullptr, false);
    // Also false for discarded text, so a damaged memo leaves the table empty.
    if (!j.is_object()) return;
    for (const auto& [file, e] : j.items()) {
        if (!e.is_object()) continue;
        auto size = e.find("size"), time = e.find("time"), md5 = e.find("md5");
        // A malformed entry is skipped alone; its file is simply hashed again when asked for.
        if (size == e.end() || time == e.end() || md5 == e.end() || !size->is_number_unsigned() ||
            !time->is_number_integer() || !md5->is_string())
            continue;
        m.entries[file] = {size->get<uintmax_t>(), time->get<int64_t>(), md5->get<std::string>()};
    }
}

std::string FileHashMemo::HashOf(const std::string& path) {
    Memo& m = TheMemo();
    // Taken before the content is read: if the file changes during hashing, the older stamp is
    // stored, and a later call that sees a different one reads again.
    const auto stamp = Stamp(path);
    if (!stamp) return {};
    {
        // Held for the lookup only, so a long hash does not block other threads. Two threads may
        // therefore hash the same file at once, and the later result is kept.
        std::lock_guard<std::mutex> lock(m.mutex);
        auto it = m.entries.find(path);
        if (it != m.entries.end() && it->second.size == stamp->first && it->second.time == stamp->second) return it->second.md5;
    }
    const std::string md5 = HashFile(path);
    std::lock_guard<std::mutex> lock(m.mutex);
    ++m.hashed;
    if (md5.empty()) return md5;
    m.entries[path] = {stamp->first, stamp->second, md5};
    m.dirty = true;
    return md5;
}

bool FileHashMemo::MatchesName(const std::string& path, const std::string& hashName) {
    // Unlike ContentMatchesName, a name that is not an MD5 counts as a mismatch. An unreadable
    // file gives an empty hash, which cannot equal 32 digits.
    if (!IsMd5Name(hashName)) return false;
    std::string lower = hashName;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return HashOf(path) == lower;
}

void FileHashMemo::Refresh(const std::vector<std::string>& paths) {
    // The result is dropped; the call is made to fill the table.
    for (const std::string& path : paths) HashOf(path);
    Save();
}

void FileHashMemo::Remember(const std::string& path, const std::string& md5) {
    // Stamps the file as it is now, so it must already be complete and at its final path.
    const auto stamp = Stamp(path);
    if (!stamp || md5.empty()) return;
    Memo& m = TheMemo();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.entries[path] = {stamp->first, stamp->second, md5};
    m.dirty = true;
}

void FileHashMemo::Save() {
    Memo& m = TheMemo();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (!m.dirty || m.path.empty()) return;
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [file, e] : m.entries) j[file] = {{"size", e.size}, {"time", e.time}, {"md5", e.md5}};
    std::string error;
    // After a failed write the flag stays set, so the next Save tries again.
    if (assetfile::WriteAtomic(m.path, j.dump(), error)) m.dirty = false;
}

void FileHashMemo::Reset() {
    Memo& m = TheMemo();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.path.clear();
    m.entries.clear();
    m.dirty = false;
    // Open leaves this count alone; only Reset clears it.
    m.hashed = 0;
}

int FileHashMemo::FilesHashed() {
    Memo& m = TheMemo();
    std::lock_guard<std::mutex> lock(m.mutex);
    return m.hashed;
}

}  // namespace game
