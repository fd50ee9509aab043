/*
 * Turns the text of a version file into a checked AssetConfig and supplies the name, hash and file
 * helpers around it. Parse rejects in stages, first the JSON form, then member types, then the two
 * names of each asset, so a non-null result holds only names that passed their rules. The name
 * rules and WriteAtomic depend on each other: the ".part" suffix refused in local paths is the one
 * used for temporary files.
 */
#include "resources/AssetConfig.h"

#include <openssl/evp.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace game {
namespace {

using nlohmann::json;

// Members are optional, as the phone build's JSON reader left absent members at their defaults, but
// a member of the wrong type means the file is not what it claims to be.
bool ReadItem(const json& j, AssetItem& item) {
    if (!j.is_object()) return false;
    auto h = j.find("HashName");
    auto l = j.find("LocalPath");
    auto s = j.find("start");
    // All types are checked before anything is assigned, so a refused entry leaves `item`
    // unchanged.
    if (h != j.end() && !h->is_string()) return false;
    if (l != j.end() && !l->is_string()) return false;
    if (s != j.end() && !s->is_boolean()) return false;
    if (h != j.end()) item.HashName = h->get<std::string>();
    if (l != j.end()) item.LocalPath = l->get<std::string>();
    if (s != j.end()) item.start = s->get<bool>();
    return true;
}

}  // namespace

std::shared_ptr<AssetConfig> AssetConfig::Parse(const std::string& text, const std::string& source) {
    // The last two arguments mean no callback and no exceptions: malformed text gives a discarded
    // value, tested below.
    json j = json::parse(text, nullptr, false);
    auto bad = [&] {
        engine::Log::Error("VersionConfig格式错误:" + source);
        return std::shared_ptr<AssetConfig>();
    };
    if (j.is_discarded() || !j.is_object()) return bad();
    auto config = std::make_shared<AssetConfig>();
    auto p = j.find("Platfrom");
    auto v = j.find("Version");
    auto a = j.find("Assets");
    if (p != j.end() && !p->is_string()) return bad();
    if (v != j.end() && !v->is_number()) return bad();
    if (a != j.end() && !a->is_array()) return bad();
    if (p != j.end()) config->Platfrom = p->get<std::string>();
    if (v != j.end()) config->Version = v->get<double>();
    if (a != j.end()) {
        for (const auto& e : *a) {
            AssetItem item;
            if (!ReadItem(e, item)) return bad();
            for (const std::string* name : {&item.HashName, &item.LocalPath}) {
                // Comparing addresses tells which name is being checked: HashName must be a single
                // name part, while LocalPath may contain folders. Both rules refuse an empty
                // string, so an entry lacking either member passes ReadItem but fails the whole
                // file here.
                bool ok = name == &item.HashName ? IsSafeHashName(*name) : IsSafeLocalPath(*name);
                if (!ok) {
                    engine::Log::Error("VersionConfig文件名非法:" + *name + " (" + source + ")");
                    return nullptr;
                }
            }
            config->Assets.push_back(std::move(item));
        }
    }
    return config;
}

std::map<std::string, std::string> ParseBuildInList(const std::string& text) {
    std::map<std::string, std::string> out;
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return out;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it->is_string()) out[it.key()] = it->get<std::string>();
    return out;
}

bool IsSafeLocalPath(const std::string& path) {
    if (path.empty() || path.size() > 1024 || path.front() == '/') return false;
    // Names ending in ".part" are where downloads in progress are written.
    if (path.size() >= 5 && path.compare(path.size() - 5, 5, ".part") == 0) return false;
    // Walks the parts between slashes: "Art/a.bin" checks "Art", then "a.bin". A trailing slash,
    // as in "Art/", leaves an empty last part and is refused, as is the empty middle part of
    // "a//b".
    size_t start = 0;
    while (true) {
        size_t end = path.find('/', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        // Unsigned, so that UTF-8 bytes above 0x7f do not turn negative and fall under the control
        // character test.
        for (unsigned char c : part)
            if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

bool IsSafeHashName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    // std::isalnum needs a value in unsigned char range; a negative char would be undefined
    // behaviour.
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

bool IsMd5Name(const std::string& name) {
    if (name.size() != 32) return false;
    for (unsigned char c : name)
        if (!std::isxdigit(c)) return false;
    return true;
}

std::string Md5Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        // High half first: the byte 0x3f becomes "3f".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

bool ContentMatchesName(const std::string& name, const std::string& bytes) {
    // True here means only that there was nothing to compare, not that the content was verified.
    if (!IsMd5Name(name)) return true;
    std::string lower;
    for (unsigned char c : name) lower += static_cast<char>(std::tolower(c));
    return Md5Hex(bytes) == lower;
}

namespace assetfile {

// False for a folder, and for a path whose status cannot be read.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool ReadAll(const std::string& path, std::string& out) {
    if (!Exists(path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // An empty file counts as a successful read and leaves `out` empty.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteAtomic(const std::string& path, const std::string& bytes, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    // A folder that already exists is not an error, so `ec` is set only when creation really
    // failed.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) {
        error = "Cannot create folder " + target.parent_path().string() + ": " + ec.message();
        return false;
    }
    // Being in the target's folder keeps the rename within one file system, where it can replace
    // the old file in one step.
    std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out now, so a full disk shows in the check below, which also
        // catches a failed open or write. The surrounding block then closes the stream before the
        // rename, since Windows may refuse to move an open file.
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            error = "Cannot write " + temp;
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = "Cannot move " + temp + " into place";
        return false;
    }
    return true;
}

}  // namespace assetfile

}  // namespace game
