#pragma once
// A loaded resource: a template, a texture, an audio clip, a text or a sprite atlas. Built-in resources
// and packages hand out the same Asset object for a path while anyone holds it, so a template, a clip
// and a sprite are shared, never copied.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

namespace engine {

class Template;

// Text and raw bytes of a text resource (tables, timing files). A leading UTF-8 byte-order mark is
// dropped from `text` (as text decoders do), so a table's first column keeps its plain name.
class TextAsset {
public:
    std::string name;
    std::string text;
    std::string bytes;  // the file as it is

    static std::shared_ptr<TextAsset> FromBytes(std::string name, std::string bytes);
};

// A region of a texture, in pixels from the top left.
struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};   // normalised
    float border[4] = {};        // 9-slice borders in texture pixels: left, bottom, right, top
};

// Several sprites cut from one texture. File form (".spriteatlas", JSON):
//   {"texture": "<entry or resource path of the PNG>", "sprites": {"Name": [x, y, width, height], ...}}
class SpriteAtlas {
public:
    std::string name;
    std::shared_ptr<Texture> texture;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
    std::shared_ptr<Sprite> GetSprite(std::string_view spriteName) const;
};

class Asset;
// Finds another asset by name while one is being decoded (an atlas's texture, a template's clip).
using AssetLookup = std::function<std::shared_ptr<Asset>(const std::string& name)>;

class Asset {
public:
    using Value = std::variant<std::shared_ptr<Template>, std::shared_ptr<Texture>, std::shared_ptr<AudioClip>,
                               std::shared_ptr<TextAsset>, std::shared_ptr<SpriteAtlas>, std::shared_ptr<Sprite>>;

    Asset(std::string path, Value value) : path_(std::move(path)), value_(std::move(value)) {}

    const std::string& path() const { return path_; }
    const Value& value() const { return value_; }

    // The asset as T, or null when it is of another kind.
    template <class T>
    std::shared_ptr<T> As() const {
        if (auto* p = std::get_if<std::shared_ptr<T>>(&value_)) return *p;
        return nullptr;
    }
    template <class T>
    bool Is() const {
        return std::holds_alternative<std::shared_ptr<T>>(value_);
    }

    // Decodes a file's bytes by its extension: ".json" (a template when its object has "root",
    // otherwise a text), ".png", ".ogg"/".wav"/".flac"/".mp3", ".txt"/".bytes"/".tsv"/".csv",
    // ".spriteatlas". Null, with an error line naming `sourceName`, when the data cannot be used.
    static std::shared_ptr<Asset> Decode(const std::string& path, const std::string& sourceName,
                                         const std::string& bytes, const AssetLookup& lookup);
    // The extensions Decode understands, in the order built-in paths try them.
    static const std::vector<std::string>& Extensions();

private:
    std::string path_;
    Value value_;
};

}  // namespace engine
