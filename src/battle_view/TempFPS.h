#pragma once
// A small frame-rate counter shown as text, refreshed every `_UpdateInterval` seconds of real time.
// It shows only while the player's "ShowFps" setting is on (the settings window's frame-rate switch),
// and follows a change at once; while off it counts nothing and its text is hidden.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Text;
}

namespace game {

class TempFPS : public engine::Component {
public:
    float _UpdateInterval = 0.1f;
    float LastFPS() const { return fps; }
    bool shown() const { return shown_; }

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Text> text;
    float lastInterval = 0.0f;
    int frames = 0;
    float fps = 0.0f;
    bool shown_ = false;
    unsigned seen_ = ~0u;
};

}  // namespace game
