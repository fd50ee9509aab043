/*
 * Works out the data and content folders on request. A path given to a setter wins, then the
 * environment, then a computed default. Environment variables are read again on each call that
 * gets that far, while the search for installed content is done once.
 */
#include "engine/system/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#ifndef TILES_SOURCE_DIR
#define TILES_SOURCE_DIR "."
#endif

namespace engine {
namespace {
std::optional<std::string> g_persistent, g_content;

// An unset variable and an empty one look the same to callers, so both fall through to the next
// choice.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// "/data//" becomes "/data", so callers can append "/name"; a lone "/" is kept.
std::string StripSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// An installed game keeps its content in share/tiles beside bin/ (moved or installed anywhere, the
// two stay together); empty when the executable has none there.
std::string InstalledContent() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    // For /opt/x/bin/game this gives /opt/x/share/tiles, which counts only if it holds a Resources
    // folder.
    std::filesystem::path dir = exe.parent_path().parent_path() / "share" / "tiles";
    if (!std::filesystem::is_directory(dir / "Resources", ec)) return {};
    return dir.lexically_normal().string();
}
}  // namespace

std::string Paths::persistentDataPath() {
    if (g_persistent) return *g_persistent;
    if (auto d = Env("TILES_DATA_DIR"); !d.empty()) return StripSlash(d);
    if (auto x = Env("XDG_DATA_HOME"); !x.empty()) return StripSlash(x) + "/tiles";
    if (auto h = Env("HOME"); !h.empty()) return StripSlash(h) + "/.local/share/tiles";
    return "./tiles-data";
}

std::string Paths::contentPath() {
    if (g_content) return *g_content;
    if (auto d = Env("TILES_CONTENT_DIR"); !d.empty()) return StripSlash(d);
    // Looked up once per process; Reset does not repeat it.
    static const std::string installed = InstalledContent();
    if (!installed.empty()) return installed;
    return std::string(TILES_SOURCE_DIR) + "/content";
}

std::string Paths::streamingAssetsPath() { return contentPath() + "/StreamingAssets"; }
std::string Paths::resourcesPath() { return contentPath() + "/Resources"; }

void Paths::SetPersistentDataPath(const std::string& path) { g_persistent = StripSlash(path); }
void Paths::SetContentPath(const std::string& path) { g_content = StripSlash(path); }

bool Paths::EnsurePersistentDataPath() {
    std::error_code ec;
    std::filesystem::create_directories(persistentDataPath(), ec);
    // Tests the folder itself, because create_directories also returns false when the folder
    // already existed.
    return std::filesystem::is_directory(persistentDataPath(), ec);
}

void Paths::Reset() {
    g_persistent.reset();
    g_content.reset();
}

}  // namespace engine
