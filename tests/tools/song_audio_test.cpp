// Measures the shipped song audio as the game decodes it (libsndfile): every clip and preview must
// be audible, unclipped, at 44100 Hz, and each clip exactly as long as its timing file says, since
// the preloader refuses a clip whose length disagrees with the timing data.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

const std::filesystem::path SONGS_DIR = std::filesystem::path(TILES_SOURCE_DIR) / "content/build/songs";

struct Measured {
    int sampleRate = 0;
    int channels = 0;
    long long frames = 0;
    double peak = 0;               // largest absolute sample, full scale 1.0
    double rmsDbfs = -1e9;         // over the whole file
    long long clippedSamples = 0;  // samples at or beyond full scale
    double longestQuietSeconds = 0;  // longest run of 100 ms windows below -60 dBFS
};

Measured Measure(const std::filesystem::path& path) {
    Measured m;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << path << ": " << sf_strerror(nullptr);
        return m;
    }
    // Decoded floats stay unclamped, so an overshoot past full scale is seen instead of hidden.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_FALSE);
    m.sampleRate = info.samplerate;
    m.channels = info.channels;
    const long long window = info.samplerate / 10;
    std::vector<float> buf(static_cast<size_t>(window * info.channels));
    double energy = 0;
    long long quietRun = 0, longestQuiet = 0, total = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(file, buf.data(), window);
        if (got <= 0) break;
        double windowEnergy = 0;
        for (sf_count_t i = 0; i < got * info.channels; ++i) {
            const double x = buf[static_cast<size_t>(i)];
            m.peak = std::max(m.peak, std::fabs(x));
            if (std::fabs(x) >= 1.0) ++m.clippedSamples;
            windowEnergy += x * x;
        }
        energy += windowEnergy;
        total += got * info.channels;
        m.frames += got;
        const double windowRms = std::sqrt(windowEnergy / static_cast<double>(got * info.channels));
        quietRun = windowRms < std::pow(10.0, -60.0 / 20.0) ? quietRun + 1 : 0;
        longestQuiet = std::max(longestQuiet, quietRun);
    }
    sf_close(file);
    if (total > 0 && energy > 0) m.rmsDbfs = 10.0 * std::log10(energy / static_cast<double>(total));
    m.longestQuietSeconds = static_cast<double>(longestQuiet) * 0.1;
    return m;
}

nlohmann::json ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

std::vector<std::string> SongNames() {
    std::vector<std::string> names;
    const nlohmann::json index = ReadJson(SONGS_DIR / "songs.json");
    for (const auto& entry : index.at("songs")) names.push_back(entry.at("folder").get<std::string>());
    return names;
}

TEST(SongAudio, EverySongListedHasAudio) {
    EXPECT_GE(SongNames().size(), 10u);
}

TEST(SongAudio, ClipsAreAudibleUnclippedAndAsLongAsTheirTiming) {
    for (const std::string& name : SongNames()) {
        SCOPED_TRACE(name);
        const auto folder = SONGS_DIR / name;
        const auto song = ReadJson(folder / "song.json");
        const auto timing = ReadJson(folder / song.at("files").at("timing").get<std::string>());
        const Measured clip = Measure(folder / song.at("files").at("clip").get<std::string>());
        EXPECT_EQ(clip.sampleRate, 44100);
        EXPECT_EQ(clip.frames, timing.at("lengthSamples").get<long long>());
        EXPECT_LT(clip.peak, 0.98);
        EXPECT_EQ(clip.clippedSamples, 0);
        EXPECT_GT(clip.peak, 0.2);
        EXPECT_GT(clip.rmsDbfs, -30.0);
        EXPECT_LT(clip.rmsDbfs, -10.0);
        // Only the lead-in and the tail may be silent; a hole in the middle means lost notes.
        EXPECT_LT(clip.longestQuietSeconds, 4.0);
    }
}

TEST(SongAudio, PreviewsAreAudibleUnclippedExcerpts) {
    for (const std::string& name : SongNames()) {
        SCOPED_TRACE(name);
        const auto folder = SONGS_DIR / name;
        const auto song = ReadJson(folder / "song.json");
        const Measured preview = Measure(folder / song.at("files").at("preview").get<std::string>());
        EXPECT_EQ(preview.sampleRate, 44100);
        EXPECT_GE(preview.frames, 5 * 44100);
        EXPECT_LE(preview.frames, 40 * 44100);
        EXPECT_LT(preview.peak, 0.98);
        EXPECT_EQ(preview.clippedSamples, 0);
        EXPECT_GT(preview.rmsDbfs, -30.0);
        EXPECT_LT(preview.longestQuietSeconds, 2.0);
    }
}

}  // namespace
