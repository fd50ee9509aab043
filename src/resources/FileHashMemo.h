#pragma once
// What the downloaded package files hash to, remembered by path, size and modification time, so a
// start reads again only the files that changed since (a 300 MiB package is not re-read at every
// start). The memo is a small JSON file in the writable folder; a memo that is missing or damaged
// just means the files are read once more. All functions may be called from any thread.
#include <string>
#include <vector>

namespace game {

class FileHashMemo {
public:
    static constexpr const char* FILE_NAME = "download_hashes.json";

    // Where the memo is kept; empty keeps it in memory only. Loads what the file holds.
    static void Open(const std::string& memoPath);
    // The lower-case MD5 of the file at `path`: from the memo while the file's size and time are
    // those remembered, otherwise read in pieces and hashed (and remembered). Empty when unreadable.
    static std::string HashOf(const std::string& path);
    // True when `hashName` is an MD5 name and the file at `path` holds exactly those bytes.
    static bool MatchesName(const std::string& path, const std::string& hashName);
    // Hashes every file of the list that the memo does not know as it is (the slow part of a start),
    // then writes the memo.
    static void Refresh(const std::vector<std::string>& paths);
    // A file just written whose MD5 is known (a download hashed while it arrived).
    static void Remember(const std::string& path, const std::string& md5);
    // Writes the memo when it changed.
    static void Save();
    // Forgets everything (tests).
    static void Reset();
    // How many files were read and hashed since the last Reset (tests, diagnostics).
    static int FilesHashed();
};

}  // namespace game
