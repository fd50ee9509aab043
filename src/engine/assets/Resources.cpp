/*
 * Finds built-in files by a path without extension, decodes them and keeps the results in one
 * cache shared by all callers. Load asks the cache, then FileFor, then Asset::Decode, whose lookup
 * leads back into Load when an asset names another. ResourceRequest only delays that same Load: it
 * reads nothing until it is polled in a later frame.
 */
#include "engine/assets/Resources.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <iterator>
#include <variant>

#include "engine/core/Engine.h"
#include "engine/system/Paths.h"

namespace engine {
namespace {

struct Cache {
    std::unordered_map<std::string, std::shared_ptr<Asset>> assets;
};

// Nobody but the cache holds the asset or the object inside it.
bool Unused(const std::shared_ptr<Asset>& a) {
    // The cache itself accounts for one owner at each level. The reference parameter matters: a
    // copy would raise the count and make each asset look used.
    if (a.use_count() > 1) return false;
    return std::visit([](const auto& inner) { return !inner || inner.use_count() <= 1; }, a->value());
}
Cache& C() {
    static Cache c;
    return c;
}

int CurrentFrame() {
    Engine* e = Engine::Current();
    return e ? e->frameCount : -1;
}

std::shared_ptr<Asset> BuiltInLookup(const std::string& name) { return Resources::Load(name); }

}  // namespace

ResourceRequest::ResourceRequest(std::string path) : path_(std::move(path)), askedFrame_(CurrentFrame()) {}

bool ResourceRequest::isDone() const {
    if (done_) return true;
    // Without a running engine there is no later frame to wait for.
    if (askedFrame_ >= 0 && CurrentFrame() <= askedFrame_ && Engine::Current()) return false;
    // Set before loading, so a failed load is not tried again. The load runs inside this call: a
    // request made in frame 10 answers false during frame 10 and reads the file at the first poll
    // after it.
    done_ = true;
    asset_ = Resources::Load(path_);
    return true;
}

std::shared_ptr<Asset> ResourceRequest::asset() const { return isDone() ? asset_ : nullptr; }

bool Resources::IsSafeRelativePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    if (path.find(':') != std::string::npos) return false;
    size_t start = 0;
    // The "<=" lets the empty part after a trailing slash be seen: for "a/" start becomes 2, the
    // size, and the path is refused.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part(path.data() + start, (slash == std::string::npos ? path.size() : slash) - start);
        if (part.empty() || part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

std::string Resources::FileFor(const std::string& path) {
    if (!IsSafeRelativePath(path)) return {};
    const std::string base = Paths::resourcesPath() + "/" + path;
    std::error_code ec;
    for (const auto& ext : Asset::Extensions()) {
        std::string candidate = base + ext;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

std::shared_ptr<Asset> Resources::Load(const std::string& path) {
    auto& cache = C().assets;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::string file = FileFor(path);
    if (file.empty()) return nullptr;
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string shown = path + file.substr(file.find_last_of('.'));
    // An asset that names itself, directly or through another, gets nothing back while it decodes.
    static std::set<std::string> decoding;
    if (!decoding.insert(path).second) return nullptr;
    std::shared_ptr<Asset> asset;
    try {
        asset = Asset::Decode(path, shown, bytes, BuiltInLookup);
    } catch (...) {
        // Otherwise the path would still count as decoding, and later loads of it would give null.
        decoding.erase(path);
        throw;
    }
    decoding.erase(path);
    // Failures are not cached, so the next Load of the path reads and decodes the file again.
    if (asset) cache[path] = asset;
    return asset;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(const std::string& path) {
    if (FileFor(path).empty()) return nullptr;
    return std::make_shared<ResourceRequest>(path);
}

void Resources::UnloadUnusedAssets() {
    auto& cache = C().assets;
    for (auto it = cache.begin(); it != cache.end();) {
        // A texture visited before the unused atlas that holds it survives this pass and can go in
        // the next.
        if (Unused(it->second)) it = cache.erase(it);
        else ++it;
    }
}

// Holders keep their objects, but the next Load of the same path makes a new one.
void Resources::ClearCache() { C().assets.clear(); }

}  // namespace engine
