#pragma once
// A generated song served as if from the packages: its template (audio source and timing binder), a
// silent clip of the song's length and a timing file whose event track makes singles, doubles and
// holds. The shipped Music table names the songs; any "Music/Music_<name>" is answered.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioClip.h"
#include "resources/BResources.h"
#include "resources/IResMgr.h"

namespace game::viewtest {

constexpr int64_t DIV = 22050;  // samples per beat division at 120 bpm, one beat per division

// Singles, a double, a hold and singles again, `reps` times over, after a lead event.
inline std::vector<int64_t> SongEvents(int reps) {
    std::vector<int64_t> events{0};
    for (int rep = 0; rep < reps; ++rep) {
        const int64_t base = 2 * DIV + rep * 12 * DIV;
        for (int64_t k : {0, 1, 2}) events.push_back(base + k * DIV);
        events.push_back(base + 3 * DIV);
        events.push_back(base + 3 * DIV + DIV / 4);
        events.push_back(base + 4 * DIV + DIV / 4);
        for (int64_t k : {6, 7, 8, 9, 10}) events.push_back(base + k * DIV + DIV / 4);
    }
    return events;
}

inline std::string TimingJson(const std::string& track, const std::vector<int64_t>& events, int64_t length) {
    nlohmann::json list = nlohmann::json::array();
    for (int64_t e : events) list.push_back({{"startSample", e}});
    nlohmann::json j{{"sampleRate", 44100},
                     {"lengthSamples", length},
                     {"tempoSections", {{{"startSample", 0}, {"bpm", 120.0}, {"samplesPerBeat", 22050.0}, {"beatsPerMeasure", 4}}}},
                     {"tracks", {{track, list}}}};
    return j.dump();
}

class GeneratedSongs : public IResMgr {
public:
    explicit GeneratedSongs(int reps) : events(SongEvents(reps)), length(events.back() + 3 * DIV) {}

    BundleMap& assetbundleMap() override { return bundles; }
    std::shared_ptr<engine::Asset> LoadObject(const std::string& path) override {
        const std::string prefix = "Music/Music_";
        if (path.rfind(prefix, 0) != 0) return nullptr;
        const std::string name = path.substr(prefix.size());
        auto timing = std::make_shared<engine::Asset>(
            "timing", engine::TextAsset::FromBytes("timing", TimingJson("Level_" + name, events, length)));
        auto clip = std::make_shared<engine::Asset>("clip", engine::AudioClip::Create("clip", static_cast<int>(length), 1, 44100));
        engine::AssetLookup lookup = [timing, clip](const std::string& asset) -> std::shared_ptr<engine::Asset> {
            if (asset == "timing") return timing;
            if (asset == "clip") return clip;
            return nullptr;
        };
        nlohmann::json doc{{"root",
                            {{"name", "Music_" + name},
                             {"components",
                              {{{"type", "AudioSource"}},
                               {{"type", "MusicTimingBinder"}, {"settings", {{"id", name}, {"timing", "timing"}, {"clip", "clip"}}}}}}}}};
        auto templ = engine::Template::Parse(doc, path, lookup);
        return templ ? std::make_shared<engine::Asset>(path, templ) : nullptr;
    }
    void AsyncLoad(const std::string& path, std::function<void(std::shared_ptr<engine::Asset>)> callback) override {
        callback(LoadObject(path));
    }
    std::vector<std::string> GetDependentBundlesLocalPath(const std::string&) override { return {}; }

    std::vector<int64_t> events;
    int64_t length;
    BundleMap bundles;
};

}  // namespace game::viewtest
