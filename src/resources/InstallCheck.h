#pragma once
// Is the installed content what shipped? Every package file listed in the shipped version file is
// named by the MD5 of its bytes, so a truncated, flipped or missing file can be found before the game
// opens it and shows an empty song list or an empty battle.
//
// At start-up the shipped files are hashed once on a worker thread (the main thread keeps drawing the
// login window). What was hashed is remembered in the writable folder by path, size and modification
// time, so a later start only reads files that changed. A damaged shipped file is then left out of
// the shipped-file list the update check trusts, so a configured file server replaces it in writable
// storage like any missing file; what no copy replaced stays damaged: its songs are unavailable and
// the player is told to reinstall. `tiles --check` verifies the whole install the same way.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace game {

class ManifestConfig;

struct DamagedFile {
    std::string localPath;  // path inside the platform folder ("Art/<hash>"), or the file's own path
    std::string path;       // the file that was read
    std::string reason;     // "missing", "unreadable", "does not match its hash", ...
    bool operator==(const DamagedFile&) const = default;
};

class InstallCheck {
public:
    // The file (in the writable folder) that remembers what was hashed.
    static constexpr const char* CACHE_FILE_NAME = "install_check.json";

    // The package files of the shipped set under `shippedRoot` whose content does not match their
    // hash names, plus the shipped version file itself when it cannot be read. `cacheFile` (empty: none)
    // is read and rewritten. Safe on any thread: it logs nothing.
    static std::vector<DamagedFile> VerifyShipped(const std::string& shippedRoot, const std::string& cacheFile);
    // Everything `tiles --check` reports: VerifyShipped without a cache, the shipped-file list, and the
    // copies in the writable folder, which the game reads instead of the shipped ones.
    static std::vector<DamagedFile> VerifyInstall(const std::string& shippedRoot, const std::string& writableRoot);
    // `tiles --check`: prints one line per damaged file; 0 when the install is intact, 1 otherwise.
    static int RunCommand(const std::string& shippedRoot, const std::string& writableRoot, std::ostream& out,
                          std::ostream& err);

    // The start-up check: hashes on a worker thread; IsDone polls it (main thread).
    static void Start(const std::string& shippedRoot, const std::string& writableRoot);
    static bool IsDone();
    // After the update check: a damaged shipped file whose writable copy now holds the right bytes, or
    // that is queued for download on demand, is no longer damaged. Logs what stays damaged.
    static void ForgetRepaired();

    // The damaged files as the game sees them (after IsDone).
    static std::vector<DamagedFile> Damaged();
    static bool IsDamagedLocalPath(const std::string& localPath);
    // True when a package that the packaged asset `name` needs is damaged ("Music/Music_X").
    static bool IsResourceDamaged(const std::string& name);
    // What the player is told: the songs or assets the damaged files hold, joined by ", ".
    static std::string DamagedNames();
    // The window's text for those names.
    static std::string DamageMessage(const std::string& names) {
        return "Song files are damaged: " + names + ". Reinstall the game.";
    }

    // Waits for a running check (its worker writes into the writable folder).
    static void Join();
    // Waits for a running check and forgets everything (tests).
    static void Reset();

private:
    static inline std::mutex mutex_;
    static inline std::thread worker_;
    static inline std::atomic<bool> done_{false};
    static inline std::vector<DamagedFile> damaged_;
    static inline std::string writableRoot_;
    static inline std::string shippedRoot_;
    static inline std::shared_ptr<ManifestConfig> manifest_;
};

}  // namespace game
