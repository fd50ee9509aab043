#include "battle_view/TempFPS.h"

#include "app/NumberFormat.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Text.h"

namespace game {

void TempFPS::Start() {
    text = GetComponent<engine::Text>();
    lastInterval = engine::Time::realtimeSinceStartup();
    frames = 0;
}

void TempFPS::Update() {
    ++frames;
    const float now = engine::Time::realtimeSinceStartup();
    if (now > lastInterval + _UpdateInterval) {
        fps = static_cast<float>(frames) / (now - lastInterval);
        frames = 0;
        lastInterval = now;
        if (engine::Text* t = text.get()) t->SetText(numfmt::CustomFloat(fps, 7, true));
    }
}

void TempFPS::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver&) {
    _UpdateInterval = s.value("_UpdateInterval", _UpdateInterval);
}

}  // namespace game
