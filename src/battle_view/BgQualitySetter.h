#pragma once
// Lowers the engine's quality level and the screen resolution by the current quality step for as long
// as it exists (typically with the battle background), and puts both back when it goes.
//
//   BgQualitySetter: {"levelConfigs": [{"descreaseLevel": 1, "resolutionScale": 0.9}, ...]}
#include <functional>
#include <memory>
#include <vector>

#include "app/InnerMonoSingleton.h"

namespace game {

struct BgQualityData {
    int descreaseLevel = 0;
    float resolutionScale = 1.0f;
};

// The engine settings the setter changes; tests hand in their own.
class IQualityPlatform {
public:
    virtual ~IQualityPlatform() = default;
    virtual int GetQualityLevel() = 0;
    virtual void SetQualityLevel(int level, bool applyExpensiveChanges) = 0;
    virtual int ScreenWidth() = 0;
    virtual int ScreenHeight() = 0;
    virtual void SetResolution(int width, int height, bool fullscreen) = 0;
};

class BgQualitySetter : public InnerMonoSingleton<BgQualitySetter> {
public:
    std::vector<BgQualityData> levelConfigs;

    // The engine's own settings unless set (null restores them).
    static void SetPlatform(std::shared_ptr<IQualityPlatform> platform);

    void InitSingleton() override;
    void RestoreQuality();
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

    int RememberedQuality() const { return beforeQuality; }
    int RememberedWidth() const { return beforeWidth; }
    int RememberedHeight() const { return beforeHeight; }

protected:
    void OnDestroy() override;

private:
    bool initialised = false;
    int beforeQuality = 0;
    int beforeWidth = 0;
    int beforeHeight = 0;
};

}  // namespace game
