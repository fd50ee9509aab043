#pragma once
// A resource package: a ZIP archive (libzip) whose entries are asset files by path ("music/x.ogg").
// Opening reads and checks every entry; a damaged or truncated archive, an entry whose path would
// leave the package's folder, or entries that claim more than MAX_INFLATED_BYTES (or more than the
// archive can hold) refuse the whole package with one error line, before anything is inflated. An
// entry's packed bytes are dropped once it is decoded. Assets decode on first
// request and stay decoded while the package is open; templates in a package find the clips and
// texts they name in the package itself, then in the other open packages, then in the built-ins.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
public:
    // The most that the entries of one package may inflate to, together.
    static constexpr uint64_t MAX_INFLATED_BYTES = uint64_t{256} << 20;

    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    static std::shared_ptr<AssetBundle> LoadFromMemory(const std::string& name, const std::string& bytes);
    // LoadFromFile for a reader off the frame loop: the package is read and checked the same way but
    // joins the open packages (that other packages' templates search) only when Register is called,
    // on the frame loop.
    static std::shared_ptr<AssetBundle> ReadFromFile(const std::string& path);
    void Register();

    // Decodes the sound entries (".ogg", ".wav", ".flac", ".mp3"), which need no other asset, with
    // `decoder` (by default AudioClip::LoadMemory): the slow part of opening a song's package, done
    // before the package is used so that it can run off the frame loop. False when one of them
    // cannot be decoded (the decoder wrote why); that failure is remembered as LoadAsset remembers it.
    using SoundDecoder = std::function<std::shared_ptr<AudioClip>(const std::string& name, const std::string& bytes)>;
    bool DecodeSounds(const SoundDecoder& decoder = {});

    const std::string& name() const { return name_; }
    // Entry paths in archive order.
    const std::vector<std::string>& GetAllAssetNames() const { return entries_; }
    // The decoded asset of an entry (null when there is no such entry or it cannot be decoded).
    std::shared_ptr<Asset> LoadAsset(const std::string& entryPath);
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& entryPath) {
        auto a = LoadAsset(entryPath);
        return a ? a->As<T>() : nullptr;
    }
    // Decodes every entry now, so later requests only look up.
    void LoadAllAssets();
    // The entry for an asset name: the entry that is the lower-case name plus an extension, else null.
    std::shared_ptr<Asset> FindByName(const std::string& assetName);
    // Closes it: drops the decoded assets (those held elsewhere live on).
    void Unload();

    // Asset references across packages: every package still open is searched.
    static std::shared_ptr<Asset> FindInOpenBundles(const std::string& assetName);

private:
    static std::shared_ptr<AssetBundle> Open(const std::string& name, void* zipSource, uint64_t archiveBytes, bool registerOpen = true);
    std::string name_;
    std::vector<std::string> entries_;
    std::map<std::string, std::string> bytes_;
    std::map<std::string, std::shared_ptr<Asset>> decoded_;
};

}  // namespace engine
