/*
 * Turns the shared quality step into one lowering of the engine's quality level and screen
 * resolution, and undoes it on destruction. InitSingleton records the current settings, picks an
 * entry of levelConfigs and applies it; RestoreQuality writes the recorded values back. Both reach
 * the settings through Platform(), so a substitute has to be in place before InitSingleton runs.
 * The level list is read once there, so it must be loaded by then too.
 */
#include "battle_view/BgQualitySetter.h"

#include <string>

#include "battle_view/QualitySetter.h"
#include "engine/core/Log.h"
#include "engine/system/Device.h"

namespace game {
namespace {

class EnginePlatform : public IQualityPlatform {
public:
    int GetQualityLevel() override { return engine::QualitySettings::GetQualityLevel(); }
    void SetQualityLevel(int value, bool expensive) override { engine::QualitySettings::SetQualityLevel(value, expensive); }
    int ScreenWidth() override { return engine::Screen::width(); }
    int ScreenHeight() override { return engine::Screen::height(); }
    // A desktop window keeps its own full-screen choice: the phone build is always full screen.
    void SetResolution(int w, int h, bool) override { engine::Screen::SetResolution(w, h, engine::Screen::fullScreen()); }
};

// One platform for the whole process, created on first use. It is looked up afresh on restore, so
// a swap in between sends the recorded values to the new one.
std::shared_ptr<IQualityPlatform>& Platform() {
    static std::shared_ptr<IQualityPlatform> platform = std::make_shared<EnginePlatform>();
    return platform;
}

}  // namespace

void BgQualitySetter::SetPlatform(std::shared_ptr<IQualityPlatform> platform) {
    Platform() = platform ? std::move(platform) : std::make_shared<EnginePlatform>();
}

void BgQualitySetter::InitSingleton() {
    // A second pass would record the already lowered values as the ones to restore.
    if (initialised) return;
    initialised = true;
    IQualityPlatform& p = *Platform();
    beforeQuality = p.GetQualityLevel();
    beforeHeight = p.ScreenHeight();
    beforeWidth = p.ScreenWidth();
    int s = QualitySetter::level;
    // Same clamp as QualitySetter::StepFor: step 4 with three entries uses index 2, and an empty
    // list gives -1.
    if (s > static_cast<int>(levelConfigs.size()) - 1) s = static_cast<int>(levelConfigs.size()) - 1;
    if (s < 0) return;
    const BgQualityData& config = levelConfigs[static_cast<size_t>(s)];
    // Dropped one level at a time, as the engine's own decrease does; only the last step pays for
    // the expensive changes.
    for (int i = 0; i < config.descreaseLevel; ++i) {
        // From level 5 with a decrease of 2 this sets 4, then 3 with the expensive changes. Level
        // 0 is the floor.
        const int current = p.GetQualityLevel();
        if (current > 0) p.SetQualityLevel(current - 1, i == config.descreaseLevel - 1);
    }
    // The cast drops fractions: 1366x768 at 0.75 becomes 1024x576.
    const int width = static_cast<int>(config.resolutionScale * static_cast<float>(beforeWidth));
    const int height = static_cast<int>(config.resolutionScale * static_cast<float>(beforeHeight));
    p.SetResolution(width, height, true);
    engine::Log::Info("设置Quality " + std::to_string(beforeQuality) + " to " + std::to_string(p.GetQualityLevel()));
    engine::Log::Info("设置分辨率 " + std::to_string(beforeWidth) + "x" + std::to_string(beforeHeight) + " to " +
                      std::to_string(width) + "x" + std::to_string(height));
}

void BgQualitySetter::RestoreQuality() {
    if (!initialised) return;
    IQualityPlatform& p = *Platform();
    p.SetQualityLevel(beforeQuality, true);
    p.SetResolution(beforeWidth, beforeHeight, true);
}

void BgQualitySetter::OnDestroy() {
    InnerMonoSingleton<BgQualitySetter>::OnDestroy();
    RestoreQuality();
}

void BgQualitySetter::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver&) {
    levelConfigs.clear();
    if (auto it = s.find("levelConfigs"); it != s.end() && it->is_array()) {
        for (const auto& item : *it) {
            BgQualityData d;
            // An entry that is not an object still takes its place with no reduction, so later
            // entries keep their step.
            if (item.is_object()) {
                d.descreaseLevel = item.value("descreaseLevel", 0);
                d.resolutionScale = item.value("resolutionScale", 1.0f);
            }
            levelConfigs.push_back(d);
        }
    }
}

}  // namespace game
