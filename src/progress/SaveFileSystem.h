#pragma once
// The few file operations the save store needs, behind an interface so tests can make any one of
// them fail (a full disk, a rename refused) and check that nothing saved before is lost.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace game {

struct FsResult {
    bool ok = true;
    std::string error;
    static FsResult Ok() { return {}; }
    static FsResult Fail(std::string message) { return {false, std::move(message)}; }
};

class SaveFileSystem {
public:
    virtual ~SaveFileSystem() = default;

    // A regular file (or a link to one) is at the path.
    virtual bool Exists(const std::string& path) = 0;
    // Anything is at the path: a file, a folder, a link (even a broken one), a pipe.
    virtual bool Occupied(const std::string& path) { return Exists(path); }
    // The size of the regular file at the path, when it can be told without reading it.
    virtual std::optional<std::uint64_t> FileSize(const std::string&) { return std::nullopt; }
    virtual FsResult ReadFile(const std::string& path, std::string& bytes) = 0;
    // Creates or truncates the file, writes every byte and flushes it to the disk before returning.
    virtual FsResult WriteFile(const std::string& path, std::string_view bytes) = 0;
    // Replaces `to` atomically.
    virtual FsResult Rename(const std::string& from, const std::string& to) = 0;
    // Flushes the folder's entries, so a rename survives a power cut.
    virtual FsResult SyncFolder(const std::string& folder) = 0;
    virtual FsResult Remove(const std::string& path) = 0;
    virtual FsResult CreateFolder(const std::string& folder) = 0;
};

// The real disk, through POSIX calls.
class PosixSaveFileSystem : public SaveFileSystem {
public:
    bool Exists(const std::string& path) override;
    bool Occupied(const std::string& path) override;
    std::optional<std::uint64_t> FileSize(const std::string& path) override;
    FsResult ReadFile(const std::string& path, std::string& bytes) override;
    FsResult WriteFile(const std::string& path, std::string_view bytes) override;
    FsResult Rename(const std::string& from, const std::string& to) override;
    FsResult SyncFolder(const std::string& folder) override;
    FsResult Remove(const std::string& path) override;
    FsResult CreateFolder(const std::string& folder) override;

    static std::shared_ptr<SaveFileSystem> Shared();
};

}  // namespace game
