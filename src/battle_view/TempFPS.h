#pragma once
// A small frame-rate counter shown as text, refreshed every `_UpdateInterval` seconds of real time.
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

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Text> text;
    float lastInterval = 0.0f;
    int frames = 0;
    float fps = 0.0f;
};

}  // namespace game
