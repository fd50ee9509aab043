#include "engine/assets/AssetBundle.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

std::vector<std::weak_ptr<AssetBundle>>& OpenBundles() {
    static std::vector<std::weak_ptr<AssetBundle>> list;
    return list;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string WithoutExtension(const std::string& entry) {
    auto slash = entry.find_last_of('/');
    auto dot = entry.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return entry;
    return entry.substr(0, dot);
}

void Refuse(const std::string& name, const std::string& what) { Log::Error("Package " + name + ": " + what); }

// Why the sizes an entry claims cannot be true of this archive, or null. Deflate cannot shrink data
// by more than about 1032:1, and a stored entry is as long as its data.
const char* ImplausibleSize(const zip_stat_t& st, uint64_t archiveBytes) {
    if (st.comp_size > archiveBytes) return "longer than the package";
    if (st.comp_method == ZIP_CM_STORE && st.size != st.comp_size) return "stored size mismatch";
    if (st.comp_method == ZIP_CM_DEFLATE && st.size / 1032 > st.comp_size + 64) return "claims more than it can hold";
    return nullptr;
}

// Reads one entry in pieces, never more than it claims; the checksum is verified when the end of the
// entry is read, so one more read must report the end.
bool ReadEntry(zip_t* za, const zip_stat_t& st, std::string& out) {
    zip_file_t* f = zip_fopen_index(za, st.index, 0);
    if (!f) return false;
    out.resize(static_cast<size_t>(st.size));
    uint64_t got = 0;
    bool ok = true;
    while (got < st.size) {
        const uint64_t piece = std::min<uint64_t>(st.size - got, 1u << 20);
        zip_int64_t n = zip_fread(f, out.data() + got, piece);
        if (n <= 0) {
            ok = false;
            break;
        }
        got += static_cast<uint64_t>(n);
    }
    char probe = 0;
    if (ok && zip_fread(f, &probe, 1) != 0) ok = false;
    zip_fclose(f);
    return ok;
}

}  // namespace

std::shared_ptr<AssetBundle> AssetBundle::Open(const std::string& name, void* source, uint64_t archiveBytes, bool registerOpen) {
    zip_error_t error;
    zip_error_init(&error);
    zip_t* za = zip_open_from_source(static_cast<zip_source_t*>(source), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!za) {
        Refuse(name, std::string("not a readable package (") + zip_error_strerror(&error) + ")");
        zip_error_fini(&error);
        zip_source_free(static_cast<zip_source_t*>(source));
        return nullptr;
    }
    zip_error_fini(&error);
    auto bundle = std::make_shared<AssetBundle>();
    bundle->name_ = name;
    bool ok = true;
    zip_int64_t count = zip_get_num_entries(za, 0);

    // The sizes an archive claims are checked before anything is inflated: a small package must not
    // make the game allocate or inflate gigabytes on the strength of its own headers.
    std::vector<zip_stat_t> stats;
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE) || !(st.valid & ZIP_STAT_COMP_METHOD)) {
            Refuse(name, "an entry cannot be read");
            ok = false;
            break;
        }
        std::string entry = st.name;
        if (!entry.empty() && entry.back() == '/') continue;  // folders
        if (!Resources::IsSafeRelativePath(entry)) {
            Refuse(name, "entry leaves its folder: " + entry);
            ok = false;
            break;
        }
        if (const char* why = ImplausibleSize(st, archiveBytes)) {
            Refuse(name, "entry is damaged: " + entry + " (" + why + ")");
            ok = false;
            break;
        }
        total += st.size;
        if (st.size > MAX_INFLATED_BYTES || total > MAX_INFLATED_BYTES) {
            Refuse(name, "entries would inflate beyond " + std::to_string(MAX_INFLATED_BYTES >> 20) + " MiB (" +
                             entry + " claims " + std::to_string(st.size) + " bytes)");
            ok = false;
            break;
        }
        stats.push_back(st);
    }

    for (const zip_stat_t& st : stats) {
        if (!ok) break;
        std::string entry = st.name;
        std::string data;
        if (!ReadEntry(za, st, data)) {
            Refuse(name, "entry is damaged: " + entry);
            ok = false;
            break;
        }
        bundle->entries_.push_back(entry);
        bundle->bytes_[entry] = std::move(data);
    }
    zip_discard(za);
    if (!ok) return nullptr;
    if (registerOpen) bundle->Register();
    return bundle;
}

void AssetBundle::Register() {
    auto& open = OpenBundles();
    open.erase(std::remove_if(open.begin(), open.end(), [](auto& w) { return w.expired(); }), open.end());
    for (const auto& w : open)
        if (w.lock().get() == this) return;
    open.push_back(weak_from_this());
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    auto bundle = ReadFromFile(path);
    if (bundle) bundle->Register();
    return bundle;
}

bool AssetBundle::DecodeSounds(const SoundDecoder& decoder) {
    bool ok = true;
    for (const auto& entry : entries_) {
        const std::string ext = Lower(entry.substr(std::min(entry.size(), entry.find_last_of('.'))));
        if (ext != ".ogg" && ext != ".wav" && ext != ".flac" && ext != ".mp3") continue;
        if (decoded_.count(entry)) continue;
        auto bytes = bytes_.find(entry);
        if (bytes == bytes_.end()) continue;
        const std::string path = WithoutExtension(entry);
        // The clip's name as LoadAsset's decoding gives it.
        const std::string source = name_ + ":" + entry;
        const std::string name = WithoutExtension(source.substr(source.find_last_of('/') + 1));
        auto clip = decoder ? decoder(name, bytes->second) : AudioClip::LoadMemory(name, bytes->second.data(), bytes->second.size());
        decoded_[entry] = clip ? std::make_shared<Asset>(path, clip) : nullptr;
        bytes_.erase(bytes);
        if (!clip) ok = false;
    }
    return ok;
}

std::shared_ptr<AssetBundle> AssetBundle::ReadFromFile(const std::string& path) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_file_create(path.c_str(), 0, -1, &error);
    if (!src) {
        Refuse(path, std::string("cannot be opened (") + zip_error_strerror(&error) + ")");
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return Open(path, src, ec ? 0 : static_cast<uint64_t>(size), false);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(const std::string& name, const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The source copies nothing: the bytes only need to live while the archive is read in Open.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_error_fini(&error);
    if (!src) {
        Refuse(name, "cannot be opened");
        return nullptr;
    }
    return Open(name, src, bytes.size());
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(const std::string& entryPath) {
    if (auto it = decoded_.find(entryPath); it != decoded_.end()) return it->second;
    auto bytes = bytes_.find(entryPath);
    if (bytes == bytes_.end()) return nullptr;
    std::weak_ptr<AssetBundle> self = weak_from_this();
    AssetLookup lookup = [self](const std::string& assetName) -> std::shared_ptr<Asset> {
        if (auto b = self.lock())
            if (auto a = b->FindByName(assetName)) return a;
        if (auto a = FindInOpenBundles(assetName)) return a;
        return Resources::Load(assetName);
    };
    // Marked before decoding: an asset that names itself (an atlas whose texture is the atlas) gets
    // nothing back instead of decoding itself forever.
    decoded_[entryPath] = nullptr;
    auto asset = Asset::Decode(WithoutExtension(entryPath), name_ + ":" + entryPath, bytes->second, lookup);
    decoded_[entryPath] = asset;  // a failed decode is remembered too, so it is reported once
    // Every decoder keeps what it needs (text, pixels, samples, objects); the packed bytes of an
    // entry are not needed again, so a package's memory is its decoded assets only.
    bytes_.erase(entryPath);
    return asset;
}

void AssetBundle::LoadAllAssets() {
    for (const auto& e : entries_) LoadAsset(e);
}

std::shared_ptr<Asset> AssetBundle::FindByName(const std::string& assetName) {
    const std::string wanted = Lower(assetName);
    for (const auto& e : entries_)
        if (e == wanted || WithoutExtension(e) == wanted) return LoadAsset(e);
    return nullptr;
}

void AssetBundle::Unload() {
    decoded_.clear();
    bytes_.clear();
    entries_.clear();
}

std::shared_ptr<Asset> AssetBundle::FindInOpenBundles(const std::string& assetName) {
    auto open = OpenBundles();  // a copy: finding may decode, and decoding may look further
    for (auto& w : open)
        if (auto b = w.lock())
            if (auto a = b->FindByName(assetName)) return a;
    return nullptr;
}

}  // namespace engine
