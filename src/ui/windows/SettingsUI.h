#pragma once
// The settings window, opened from the gear in the song list's header. Every change applies and is
// stored at once: the music and effects volumes (steps of `volumeStep`, heard through the mixer), the
// audio and visual offsets (steps of `offsetStepMs`, with the timing check one press away), the four
// lane keys and gamepad buttons (press a lane's button, then the new key or pad button; a key that is
// kept for the menus or plays another lane is refused with a message), fullscreen, the colour-blind-
// safe look and the frame-rate counter. While the window is open the lane keys press nothing, so the
// key being chosen cannot also click whatever lies under a lane.
//
// The rows are found by their names under "Panel" (Music, Effects, AudioOffset, VisualOffset with Minus,
// Plus, Value and Bar/Fill; Keys and Pad with Lane0..Lane3; Fullscreen, ColourBlind, Fps with Toggle and
// Lamp), as the template tool writes them.
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "ui/windows/UIObject.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

class SettingsUI : public UIObject {
public:
    enum class Listen { None, Key, Pad };

    engine::Ref<engine::Text> statusTxt;
    engine::Ref<engine::Button> closeBtn, timingBtn;
    float volumeStep = 0.1f;
    float offsetStepMs = 5;

    void OnOpen(const UIParam& parameter) override;
    void OnClose() override;
    // Escape while a binding is being chosen keeps the old one instead of closing the window.
    void KeyClose() override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

    Listen listening() const { return listen_; }
    int listeningLane() const { return lane_; }
    const std::string& status() const { return status_; }

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Button* ButtonAt(const std::string& path) const;
    engine::Text* TextAt(const std::string& path) const;
    void Wire(const std::string& path, std::function<void()> fn);
    void Refresh();
    void Say(const std::string& message, bool refused = false);
    void StartListening(Listen what, int lane);
    void StopListening();

    Listen listen_ = Listen::None;
    int lane_ = -1;
    std::string status_;
    bool front_ = true;
};

}  // namespace game
