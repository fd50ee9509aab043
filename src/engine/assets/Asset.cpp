/*
 * Turns the bytes of one resource into a shared Asset, with the decoder chosen by the extension of
 * its source name. Asset::Decode is the way in, and data it cannot use gives null. A sprite atlas
 * or a template names other assets, so the caller's lookup is passed along and may lead back into
 * Decode for another file. Nothing is cached here: Resources::Load and AssetBundle::LoadAsset keep
 * the results and stop an asset that names itself.
 */
#include "engine/assets/Asset.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// The result keeps its dot: "music/Song.OGG" gives ".ogg". A dot before the last slash belongs to
// a folder, so "v1.2/readme" gives an empty string, which Decode refuses.
std::string LowerExtension(const std::string& path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// Without a slash, npos + 1 wraps to 0 and the whole string is kept. Only the last extension goes:
// "ui/a.b.png" gives "a.b". AssetBundle::DecodeSounds derives clip names the same way, so the two
// must change together.
std::string BaseName(const std::string& path) {
    auto name = path.substr(path.find_last_of('/') + 1);
    auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::shared_ptr<SpriteAtlas> DecodeAtlas(const std::string& name, const std::string& sourceName, const std::string& bytes,
                                         const AssetLookup& lookup) {
    auto doc = nlohmann::json::parse(bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("texture") || !doc["texture"].is_string() ||
        !doc.contains("sprites") || !doc["sprites"].is_object()) {
        Log::Error("Sprite atlas " + sourceName + ": needs \"texture\" and \"sprites\"");
        return nullptr;
    }
    // An empty lookup, an unknown name and an asset of another kind all end in the same refusal
    // below.
    auto texAsset = lookup ? lookup(doc["texture"].get<std::string>()) : nullptr;
    auto texture = texAsset ? texAsset->As<Texture>() : nullptr;
    if (!texture) {
        Log::Error("Sprite atlas " + sourceName + ": texture not found: " + doc["texture"].get<std::string>());
        return nullptr;
    }
    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->name = name;
    atlas->texture = texture;
    // One malformed sprite refuses the whole atlas. Pivot and border are not read from the file
    // and keep Sprite's defaults.
    for (auto& [spriteName, r] : doc["sprites"].items()) {
        if (!r.is_array() || r.size() != 4 || !std::all_of(r.begin(), r.end(), [](auto& v) { return v.is_number(); })) {
            Log::Error("Sprite atlas " + sourceName + ": sprite " + spriteName + " needs [x, y, width, height]");
            return nullptr;
        }
        auto sprite = std::make_shared<Sprite>();
        sprite->name = spriteName;
        sprite->texture = texture;
        sprite->rect = {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
        atlas->sprites.emplace(spriteName, std::move(sprite));
    }
    return atlas;
}

}  // namespace

std::shared_ptr<TextAsset> TextAsset::FromBytes(std::string name, std::string bytes) {
    auto t = std::make_shared<TextAsset>();
    t->name = std::move(name);
    t->bytes = std::move(bytes);
    t->text = t->bytes;
    if (t->text.size() >= 3 && t->text.compare(0, 3, "\xEF\xBB\xBF") == 0) t->text.erase(0, 3);
    return t;
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view spriteName) const {
    // The map's std::less<> compares a string_view with the keys directly, without a temporary
    // string.
    auto it = sprites.find(spriteName);
    return it == sprites.end() ? nullptr : it->second;
}

const std::vector<std::string>& Asset::Extensions() {
    // Resources::FileFor stops at the first of these that exists, so "x.json" hides "x.png" for
    // the path "x". An extension added here also needs a branch in Decode, or its files are
    // refused as an unknown kind.
    static const std::vector<std::string> list{".json", ".png", ".ogg", ".wav", ".flac", ".mp3",
                                               ".txt", ".bytes", ".tsv", ".csv", ".spriteatlas"};
    return list;
}

std::shared_ptr<Asset> Asset::Decode(const std::string& path, const std::string& sourceName, const std::string& bytes,
                                     const AssetLookup& lookup) {
    const std::string ext = LowerExtension(sourceName);
    const std::string name = BaseName(sourceName);
    if (ext == ".json") {
        auto doc = nlohmann::json::parse(bytes, nullptr, false);
        if (doc.is_discarded()) {
            // A template that is not JSON is refused here; other JSON texts would have parsed.
            Log::Error("Template " + sourceName + ": object \"\": not JSON");
            return nullptr;
        }
        if (doc.is_object() && doc.contains("root")) {
            auto t = Template::Parse(doc, sourceName, lookup);
            return t ? std::make_shared<Asset>(path, t) : nullptr;
        }
        // Other valid JSON, arrays included, stays text with its bytes as they were, not as the
        // parsed form.
        return std::make_shared<Asset>(path, TextAsset::FromBytes(name, bytes));
    }
    if (ext == ".png") {
        auto t = Texture::LoadPngMemory(name, bytes.data(), bytes.size());
        return t ? std::make_shared<Asset>(path, t) : nullptr;
    }
    if (ext == ".ogg" || ext == ".wav" || ext == ".flac" || ext == ".mp3") {
        auto c = AudioClip::LoadMemory(name, bytes.data(), bytes.size());
        return c ? std::make_shared<Asset>(path, c) : nullptr;
    }
    if (ext == ".txt" || ext == ".bytes" || ext == ".tsv" || ext == ".csv")
        return std::make_shared<Asset>(path, TextAsset::FromBytes(name, bytes));
    if (ext == ".spriteatlas") {
        auto a = DecodeAtlas(name, sourceName, bytes, lookup);
        return a ? std::make_shared<Asset>(path, a) : nullptr;
    }
    Log::Error("Unknown resource kind: " + sourceName);
    return nullptr;
}

}  // namespace engine
