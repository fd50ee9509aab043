/*
 * Keeps the settings as one JSON object in memory, read from disk on first access. Setters change
 * that object and mark it dirty, and nothing reaches the file until Save. Reload throws the object
 * away so that the next access reads again. The atomic writer at the end is shared with other code
 * that stores small files.
 */
#include "engine/system/Preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/system/Paths.h"

namespace engine {
namespace {
// Empty means not read yet, which differs from an empty object that was read or created.
std::optional<nlohmann::json> g_prefs;
bool g_dirty = false;

std::string FilePath() { return Paths::persistentDataPath() + "/preferences.json"; }

nlohmann::json& Prefs() {
    if (!g_prefs) {
        // Set before reading, so a missing or damaged file leaves a usable empty object and
        // getters return their defaults.
        g_prefs = nlohmann::json::object();
        std::ifstream in(FilePath(), std::ios::binary);
        if (in) {
            std::stringstream ss;
            ss << in.rdbuf();
            // The final false turns exceptions off: bad text gives a discarded value, which is not
            // an object. An empty file or a top-level array therefore also counts as damaged.
            auto parsed = nlohmann::json::parse(ss.str(), nullptr, false);
            if (parsed.is_object()) {
                g_prefs = std::move(parsed);
            } else {
                in.close();
                // Kept beside the file rather than overwritten by the next save: the player (or a
                // bug report) can still look at what was there. A newer damaged copy replaces an older.
                const std::string aside = FilePath() + ".damaged";
                std::error_code ec;
                std::filesystem::rename(FilePath(), aside, ec);
                Log::Warning("Preferences file is damaged and was ignored: " + FilePath() +
                             (ec ? " (it could not be moved aside: " + ec.message() + ")" : "; kept as " + aside) +
                             "; the defaults apply");
            }
        }
    }
    return *g_prefs;
}
}  // namespace

int Preferences::GetInt(const std::string& key, int d) {
    auto& p = Prefs();
    auto it = p.find(key);
    // A value of another type gives the default instead of throwing; 3.0 and "3" are not integers
    // here.
    return it != p.end() && it->is_number_integer() ? it->get<int>() : d;
}
void Preferences::SetInt(const std::string& key, int v) {
    Prefs()[key] = v;
    g_dirty = true;
}
float Preferences::GetFloat(const std::string& key, float d) {
    auto& p = Prefs();
    auto it = p.find(key);
    // Accepts integers too, so a hand-written 1 reads as 1.0.
    return it != p.end() && it->is_number() ? it->get<float>() : d;
}
void Preferences::SetFloat(const std::string& key, float v) {
    Prefs()[key] = v;
    g_dirty = true;
}
std::string Preferences::GetString(const std::string& key, const std::string& d) {
    auto& p = Prefs();
    auto it = p.find(key);
    return it != p.end() && it->is_string() ? it->get<std::string>() : d;
}
void Preferences::SetString(const std::string& key, const std::string& v) {
    Prefs()[key] = v;
    g_dirty = true;
}
bool Preferences::HasKey(const std::string& key) { return Prefs().contains(key); }
void Preferences::DeleteKey(const std::string& key) {
    Prefs().erase(key);
    g_dirty = true;
}
void Preferences::DeleteAll() {
    Prefs() = nlohmann::json::object();
    g_dirty = true;
}

bool Preferences::Save() {
    // With nothing read or nothing changed this succeeds without creating a file.
    if (!g_prefs || !g_dirty) return true;
    if (!Paths::EnsurePersistentDataPath()) return false;
    if (!WriteFileAtomically(FilePath(), g_prefs->dump(2))) {
        Log::Error("Preferences could not be saved: " + FilePath());
        return false;
    }
    // Reached only after a good write; after a failure the flag stays set and the next Save tries
    // again.
    g_dirty = false;
    return true;
}

namespace {
unsigned g_generation = 0;
}

// Unsaved changes are lost, so call Save first if they matter.
void Preferences::Reload() {
    g_prefs.reset();
    g_dirty = false;
    ++g_generation;
}

unsigned Preferences::generation() { return g_generation; }

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
    namespace fs = std::filesystem;
    fs::path target(path);
    fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    unsigned char r[6];
    // A random suffix keeps two writers of the same path from sharing a temporary file.
    Guid::OsRandomBytes(r, sizeof r);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp-%02x%02x%02x%02x%02x%02x", r[0], r[1], r[2], r[3], r[4], r[5]);
    // Appending to the full path keeps the temporary file in the target's folder, since a rename
    // cannot cross file systems.
    std::string tmp = path + suffix;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t written = 0;
    // One write may take fewer bytes than asked, so the loop continues from where it stopped.
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        written += static_cast<size_t>(n);
    }
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // an incomplete file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Makes the rename itself durable. Its failure is not reported, as the new file is already in
    // place.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace engine
