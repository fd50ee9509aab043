#pragma once
// The version file of a resource set ("{P}_VersionConfig.json"): which package files make it up, under
// which server name and local path, and whether start-up fetches them. Also the small file helpers the
// download code shares (reading, all-or-nothing writes, content hashes).
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {

struct AssetItem {
    std::string HashName;   // file name on the server, a content hash
    std::string LocalPath;  // path inside the platform folder on the device
    bool start = false;     // fetched by the start-up check; otherwise on demand

    bool operator==(const AssetItem& o) const {
        return HashName == o.HashName && LocalPath == o.LocalPath && start == o.start;
    }
};

struct AssetConfig {
    std::string Platfrom;
    double Version = 0;
    std::vector<AssetItem> Assets;

    // Reads a version file. Null, with an error line naming `source`, when the text is not a version
    // file or names a file that would lie outside the platform folder: a file server is outside input,
    // and one bad entry makes the whole file untrustworthy.
    static std::shared_ptr<AssetConfig> Parse(const std::string& text, const std::string& source);
};

// The shipped-file list ("{P}_BuildIn.json"): HashName to LocalPath; empty when unreadable.
std::map<std::string, std::string> ParseBuildInList(const std::string& text);

// A relative path of plain parts joined by "/": no "..", ".", empty part, backslash, colon, control
// character or leading "/", and not ending in ".part" (a download in progress).
bool IsSafeLocalPath(const std::string& path);
// One name part usable in an address and as a file name: letters, digits, '.', '_' and '-'.
bool IsSafeHashName(const std::string& name);
// 32 hexadecimal digits: the name is the MD5 of the file's content and can be checked.
bool IsMd5Name(const std::string& name);
std::string Md5Hex(const std::string& bytes);
// True when `name` is not an MD5 name, or is the MD5 of `bytes` (either letter case).
bool ContentMatchesName(const std::string& name, const std::string& bytes);

namespace assetfile {
bool Exists(const std::string& path);
// False when the file cannot be read.
bool ReadAll(const std::string& path, std::string& out);
// Writes beside the target first and renames into place, so a failed write never leaves half a file
// where a good one was. Creates the folders. `error` says what failed.
bool WriteAtomic(const std::string& path, const std::string& bytes, std::string& error);
}  // namespace assetfile

}  // namespace game
