/*
 * Counts frames over a span of real time and shows the average as text, while following the
 * player's display setting. Update first checks the settings' change counter and reads the setting
 * itself only when that counter has moved, then counts the frame if the display is on.
 */
#include "battle_view/TempFPS.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Text.h"
#include "engine/system/PlayerSettings.h"

namespace game {

void TempFPS::Start() {
    text = GetComponent<engine::Text>();
    lastInterval = engine::Time::realtimeSinceStartup();
    frames = 0;
}

void TempFPS::Update() {
    if (const unsigned changes = engine::PlayerSettings::changes(); changes != seen_) {
        // The starting value of seen_ marks the first pass, which sets the text even when the
        // setting is off and so hides whatever the template had in it.
        const bool first = seen_ == ~0u;
        seen_ = changes;
        const bool show = engine::PlayerSettings::showFps();
        if (show != shown_ || first) {
            shown_ = show;
            // Counting starts afresh when it appears, so the first figure is not an average over the
            // time it was hidden.
            frames = 0;
            lastInterval = engine::Time::realtimeSinceStartup();
            if (engine::Text* t = text.get()) {
                t->SetText(show ? "--" : "");
                t->SetEnabled(show);
            }
        }
    }
    if (!shown_) return;
    ++frames;
    const float now = engine::Time::realtimeSinceStartup();
    if (now > lastInterval + _UpdateInterval) {
        // Six frames in 0.12 seconds give 50. Dividing by the time really elapsed, not the
        // interval, keeps the figure right when a frame overshoots.
        fps = static_cast<float>(frames) / (now - lastInterval);
        frames = 0;
        lastInterval = now;
        if (engine::Text* t = text.get()) t->SetText(std::to_string(std::lround(fps)) + " fps");
    }
}

void TempFPS::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver&) {
    _UpdateInterval = s.value("_UpdateInterval", _UpdateInterval);
}

}  // namespace game
