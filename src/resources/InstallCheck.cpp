#include "resources/InstallCheck.h"

#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "resources/ManifestConfig.h"
#include "resources/AssetConfig.h"
#include "resources/PlatformName.h"
#include "resources/VersionContorller.h"

namespace game {
namespace {

namespace fs = std::filesystem;

std::string PlatformFolder(const std::string& root) { return root + "/" + PlatformName(); }
std::string VersionFilePath(const std::string& root) {
    return PlatformFolder(root) + "/" + PlatformName() + "_VersionConfig.json";
}
std::string BuildInListPath(const std::string& root) {
    return PlatformFolder(root) + "/" + PlatformName() + "_BuildIn.json";
}

// The MD5 of a file, read in pieces so a large package never sits in memory whole; empty when the
// file cannot be read to its end.
std::string FileMd5(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return {};
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0) EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &len);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Hashes remembered from earlier starts: path -> (size, modification time, MD5). A file whose size
// and time are unchanged is taken to be unchanged, which is what makes a second start cheap.
class HashCache {
public:
    explicit HashCache(std::string file) : file_(std::move(file)) {
        if (file_.empty()) return;
        std::string text;
        if (!assetfile::ReadAll(file_, text)) return;
        auto doc = nlohmann::json::parse(text, nullptr, false);
        if (!doc.is_object()) return;
        for (auto& [path, e] : doc.items()) {
            if (!e.is_object() || !e.contains("size") || !e.contains("time") || !e.contains("md5")) continue;
            if (!e["size"].is_number_unsigned() || !e["time"].is_number_integer() || !e["md5"].is_string()) continue;
            entries_[path] = {e["size"].get<uint64_t>(), e["time"].get<int64_t>(), e["md5"].get<std::string>()};
        }
    }

    // The file's MD5, from memory when its size and time match; empty when it cannot be read.
    std::string Md5(const std::string& path) {
        std::error_code ec;
        const uint64_t size = fs::file_size(path, ec);
        if (ec) return {};
        const int64_t time = fs::last_write_time(path, ec).time_since_epoch().count();
        if (ec) return {};
        if (auto it = entries_.find(path); it != entries_.end() && it->second.size == size && it->second.time == time)
            return it->second.md5;
        std::string md5 = FileMd5(path);
        if (md5.empty()) return md5;
        entries_[path] = {size, time, md5};
        changed_ = true;
        return md5;
    }

    void Save() {
        if (file_.empty() || !changed_) return;
        nlohmann::json doc = nlohmann::json::object();
        for (auto& [path, e] : entries_) doc[path] = {{"size", e.size}, {"time", e.time}, {"md5", e.md5}};
        std::string error;
        assetfile::WriteAtomic(file_, doc.dump(1), error);  // only a speed-up: a failed write costs a re-hash
    }

private:
    struct Entry {
        uint64_t size = 0;
        int64_t time = 0;
        std::string md5;
    };
    std::string file_;
    std::map<std::string, Entry> entries_;
    bool changed_ = false;
};

// The items of a version file, read without logging (this runs on the worker thread too). Null when
// the text is not a version file; an item whose path would leave the platform folder is skipped.
std::shared_ptr<AssetConfig> ParseVersionText(const std::string& text) {
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("Assets") || !doc["Assets"].is_array()) return nullptr;
    auto config = std::make_shared<AssetConfig>();
    for (const auto& a : doc["Assets"]) {
        if (!a.is_object() || !a.contains("HashName") || !a.contains("LocalPath") || !a["HashName"].is_string() ||
            !a["LocalPath"].is_string())
            return nullptr;
        AssetItem item;
        item.HashName = a["HashName"].get<std::string>();
        item.LocalPath = a["LocalPath"].get<std::string>();
        if (!IsSafeLocalPath(item.LocalPath)) continue;
        config->Assets.push_back(std::move(item));
    }
    return config;
}

std::shared_ptr<AssetConfig> ReadVersionFile(const std::string& path, std::string& why) {
    std::string text;
    if (!assetfile::Exists(path)) {
        why = "missing";
        return nullptr;
    }
    if (!assetfile::ReadAll(path, text)) {
        why = "unreadable";
        return nullptr;
    }
    auto config = ParseVersionText(text);
    if (!config) why = "not a version file";
    return config;
}

void CheckFile(const std::string& path, const AssetItem& item, HashCache& cache, std::vector<DamagedFile>& out) {
    if (!assetfile::Exists(path)) {
        out.push_back({item.LocalPath, path, "missing"});
        return;
    }
    const std::string md5 = cache.Md5(path);
    if (md5.empty()) out.push_back({item.LocalPath, path, "unreadable"});
    else if (md5 != Lower(item.HashName)) out.push_back({item.LocalPath, path, "does not match its hash"});
}

// What a package file holds, in words a player knows: the song whose template it carries, else its
// first asset's name, else the file's own name.
std::string NameOf(const DamagedFile& file, const std::shared_ptr<ManifestConfig>& manifest) {
    const std::string fileName = fs::path(file.localPath).filename().string();
    if (manifest) {
        std::string first;
        for (const auto& item : manifest->GetAllManifestItem()) {
            if (item->Hash != fileName && item->Package != fileName) continue;
            const std::string songPrefix = "Music/Music_";
            if (item->Name.rfind(songPrefix, 0) == 0) return item->Name.substr(songPrefix.size());
            if (first.empty()) first = item->Name;
        }
        if (!first.empty()) return first;
    }
    return fileName;
}

}  // namespace

std::vector<DamagedFile> InstallCheck::VerifyShipped(const std::string& shippedRoot, const std::string& cacheFile) {
    std::vector<DamagedFile> out;
    const std::string versionPath = VersionFilePath(shippedRoot);
    // A build without a shipped set (content read from elsewhere) has nothing to compare.
    if (!assetfile::Exists(versionPath)) return out;
    std::string why;
    auto shipped = ReadVersionFile(versionPath, why);
    if (!shipped) {
        out.push_back({fs::path(versionPath).filename().string(), versionPath, why});
        return out;
    }
    // Only files that ship are here to check; the others come from the file server.
    std::map<std::string, std::string> buildIn;
    if (std::string text; assetfile::ReadAll(BuildInListPath(shippedRoot), text)) buildIn = ParseBuildInList(text);
    HashCache cache(cacheFile);
    for (const AssetItem& item : shipped->Assets) {
        if (!IsMd5Name(item.HashName)) continue;
        auto it = buildIn.find(item.HashName);
        if (!buildIn.empty() && (it == buildIn.end() || it->second != item.LocalPath)) continue;
        CheckFile(PlatformFolder(shippedRoot) + "/" + item.LocalPath, item, cache, out);
    }
    cache.Save();
    return out;
}

std::vector<DamagedFile> InstallCheck::VerifyInstall(const std::string& shippedRoot, const std::string& writableRoot) {
    std::vector<DamagedFile> out;
    const std::string versionPath = VersionFilePath(shippedRoot);
    std::string why;
    auto shipped = ReadVersionFile(versionPath, why);
    if (!shipped) {
        out.push_back({fs::path(versionPath).filename().string(), versionPath, why});
    } else {
        const std::string listPath = BuildInListPath(shippedRoot);
        std::string text;
        if (!assetfile::ReadAll(listPath, text))
            out.push_back({fs::path(listPath).filename().string(), listPath, "missing"});
        else if (!nlohmann::json::accept(text))
            out.push_back({fs::path(listPath).filename().string(), listPath, "not JSON"});
        auto files = VerifyShipped(shippedRoot, "");
        out.insert(out.end(), files.begin(), files.end());
    }
    if (writableRoot.empty()) return out;

    // Downloaded copies override the shipped files, so a damaged copy is as bad as a damaged original.
    // Each is held to the hash its version file gives for its place: the writable one if there is
    // one, else the shipped one.
    std::map<std::string, AssetItem> expected;
    if (shipped)
        for (const AssetItem& item : shipped->Assets) expected[item.LocalPath] = item;
    const std::string localVersionPath = VersionFilePath(writableRoot);
    if (assetfile::Exists(localVersionPath)) {
        auto local = ReadVersionFile(localVersionPath, why);
        if (!local) out.push_back({fs::path(localVersionPath).filename().string(), localVersionPath, why});
        else
            for (const AssetItem& item : local->Assets) expected[item.LocalPath] = item;
    }
    HashCache noCache("");
    for (const auto& [localPath, item] : expected) {
        const std::string path = PlatformFolder(writableRoot) + "/" + localPath;
        if (!IsMd5Name(item.HashName) || !assetfile::Exists(path)) continue;
        CheckFile(path, item, noCache, out);
    }
    return out;
}

int InstallCheck::RunCommand(const std::string& shippedRoot, const std::string& writableRoot, std::ostream& out,
                             std::ostream& err) {
    auto damaged = VerifyInstall(shippedRoot, writableRoot);
    for (const auto& d : damaged) err << "damaged: " << d.path << " (" << d.reason << ")\n";
    if (!damaged.empty()) {
        err << "tiles: " << damaged.size() << (damaged.size() == 1 ? " file is" : " files are")
            << " damaged; reinstall the game\n";
        return 1;
    }
    out << "tiles: the install is intact (" << shippedRoot << ")\n";
    return 0;
}

void InstallCheck::Start(const std::string& shippedRoot, const std::string& writableRoot) {
    Reset();
    writableRoot_ = writableRoot;
    shippedRoot_ = shippedRoot;
    const std::string cacheFile = writableRoot.empty() ? std::string() : writableRoot + "/" + CACHE_FILE_NAME;
    worker_ = std::thread([shippedRoot, cacheFile] {
        auto damaged = VerifyShipped(shippedRoot, cacheFile);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            damaged_ = std::move(damaged);
        }
        done_.store(true, std::memory_order_release);
    });
}

bool InstallCheck::IsDone() {
    if (!done_.load(std::memory_order_acquire)) return !worker_.joinable();
    if (worker_.joinable()) worker_.join();
    return true;
}

void InstallCheck::ForgetRepaired() {
    Join();
    std::lock_guard<std::mutex> lock(mutex_);
    if (damaged_.empty()) return;
    // The manifest the loader will read (a downloaded one wins), to tell what the damaged files hold.
    // The loader itself may be wrapped, and is not open yet.
    for (const std::string& root : {writableRoot_, shippedRoot_}) {
        const std::string path = PlatformFolder(root) + "/Art/Config.json";
        std::string text;
        if (root.empty() || !assetfile::ReadAll(path, text)) continue;
        manifest_ = ManifestConfig::Parse(text, path);
        break;
    }
    std::map<std::string, std::string> localHashes;
    if (std::string text; !writableRoot_.empty() && assetfile::ReadAll(VersionFilePath(writableRoot_), text))
        if (auto local = ParseVersionText(text))
            for (const AssetItem& item : local->Assets) localHashes[item.LocalPath] = item.HashName;
    std::vector<DamagedFile> still;
    for (const DamagedFile& d : damaged_) {
        bool queued = std::any_of(VersionContorller::needDownloadList.begin(), VersionContorller::needDownloadList.end(),
                                  [&](const AssetItem& i) { return i.LocalPath == d.localPath; });
        bool repaired = false;
        if (!writableRoot_.empty()) {
            const std::string copy = PlatformFolder(writableRoot_) + "/" + d.localPath;
            auto hash = localHashes.find(d.localPath);
            const std::string want = hash != localHashes.end() ? Lower(hash->second) : fs::path(d.localPath).filename().string();
            repaired = assetfile::Exists(copy) && IsMd5Name(want) && FileMd5(copy) == want;
        }
        if (repaired) engine::Log::Info("Install check: replaced damaged " + d.localPath + " from the file server");
        else if (queued) engine::Log::Info("Install check: damaged " + d.localPath + " is fetched when first needed");
        else {
            engine::Log::Error("Install check: damaged " + d.path + " (" + d.reason + ")");
            still.push_back(d);
        }
    }
    damaged_ = std::move(still);
}

std::vector<DamagedFile> InstallCheck::Damaged() {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_.load() ? damaged_ : std::vector<DamagedFile>{};
}

bool InstallCheck::IsDamagedLocalPath(const std::string& localPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(damaged_.begin(), damaged_.end(), [&](const DamagedFile& d) { return d.localPath == localPath; });
}

bool InstallCheck::IsResourceDamaged(const std::string& name) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (damaged_.empty()) return false;
    }
    // Only names the manifest knows: asking the loader about others would log them as missing.
    std::shared_ptr<ManifestConfig> manifest;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        manifest = manifest_;
    }
    // The packages the loader opens for it: its dependencies, then its own, each under the key of the
    // package that really holds it.
    auto item = manifest ? manifest->GetManifestItemByName(name) : nullptr;
    if (!item) return false;
    std::vector<std::string> hashes = item->Depend;
    hashes.push_back(item->Hash);
    for (const std::string& hash : hashes) {
        auto holder = manifest->GetManifestItemByHash(hash);
        const std::string key = holder && !holder->Package.empty() ? holder->Package : hash;
        if (IsDamagedLocalPath("Art/" + key)) return true;
    }
    return false;
}

std::string InstallCheck::DamagedNames() {
    auto damaged = Damaged();
    std::shared_ptr<ManifestConfig> manifest;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        manifest = manifest_;
    }
    std::vector<std::string> names;
    for (const auto& d : damaged) {
        std::string n = NameOf(d, manifest);
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

void InstallCheck::Join() {
    if (worker_.joinable()) worker_.join();
}

void InstallCheck::Reset() {
    if (worker_.joinable()) worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    damaged_.clear();
    writableRoot_.clear();
    shippedRoot_.clear();
    manifest_.reset();
    done_.store(false);
}

}  // namespace game
