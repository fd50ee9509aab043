#pragma once
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "progress/SaveFileSystem.h"

namespace progress_test {

namespace fs = std::filesystem;

class TempDir {
public:
    explicit TempDir(const std::string& tag = "progress") {
        static int counter = 0;
        path = fs::temp_directory_path() /
               (tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + "_" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string str() const { return path.string(); }
    std::string File(const std::string& name) const { return (path / name).string(); }
    // Names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(path)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path path;
};

inline std::string ReadAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteAll(const std::string& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// The real disk, with one chosen mutating operation failing. Operations are counted in the order
// the store calls them; a failing write leaves half of its bytes behind, as a full disk would.
class FaultyFileSystem : public game::SaveFileSystem {
public:
    int failAt = -1;         // index of the mutating operation that fails, -1 for none
    int count = 0;           // mutating operations seen
    std::vector<std::string> log;  // "write <name>", "rename <from> <to>", "sync", "remove", "mkdir"
    bool throwInstead = false;
    // Fails every operation whose log text this accepts, in addition to failAt.
    std::function<bool(const std::string&)> failIf;

    bool Exists(const std::string& path) override { return real_.Exists(path); }
    game::FsResult ReadFile(const std::string& path, std::string& bytes) override { return real_.ReadFile(path, bytes); }
    game::FsResult WriteFile(const std::string& path, std::string_view bytes) override {
        if (Hit("write " + Name(path))) {
            real_.WriteFile(path, bytes.substr(0, bytes.size() / 2));
            return game::FsResult::Fail("No space left on device");
        }
        return real_.WriteFile(path, bytes);
    }
    game::FsResult Rename(const std::string& from, const std::string& to) override {
        if (Hit("rename " + Name(from) + " " + Name(to))) return game::FsResult::Fail("Permission denied");
        return real_.Rename(from, to);
    }
    game::FsResult SyncFolder(const std::string& folder) override {
        if (Hit("sync")) return game::FsResult::Fail("Input/output error");
        return real_.SyncFolder(folder);
    }
    game::FsResult Remove(const std::string& path) override {
        if (Hit("remove " + Name(path))) return game::FsResult::Fail("Permission denied");
        return real_.Remove(path);
    }
    game::FsResult CreateFolder(const std::string& folder) override {
        if (Hit("mkdir")) return game::FsResult::Fail("Read-only file system");
        return real_.CreateFolder(folder);
    }

private:
    static std::string Name(const std::string& p) { return fs::path(p).filename().string(); }
    bool Hit(const std::string& what) {
        log.push_back(what);
        bool fail = count++ == failAt || (failIf && failIf(what));
        if (fail && throwInstead) throw std::runtime_error("disk vanished");
        return fail;
    }
    game::PosixSaveFileSystem real_;
};

}  // namespace progress_test
