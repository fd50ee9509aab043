#pragma once
// The timing check, opened from the song list's header. A click track at 100 BPM sounds for 16 beats
// and the player taps on every click (a lane key or the screen); each tap is measured against the
// click track's own audio clock at the moment the tap happened. The window shows every tap's offset,
// their mean and spread, and accepts the result only when at least 12 clicks got a tap and the spread
// (standard deviation) is under 20 ms; it then offers to set the audio offset to the mean. The second
// pass shows a flashing bar in silence and sets the visual offset the same way.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "ui/windows/UIObject.h"

namespace engine {
class AudioClip;
class AudioSource;
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace game {

// The measurement, apart from the window: taps in seconds on the click track's clock.
struct TapCalibration {
    static constexpr double kBpm = 100;
    static constexpr double kBeat = 60.0 / kBpm;
    static constexpr int kBeats = 16;
    static constexpr double kLeadIn = 2 * kBeat;  // the first click, after two silent beats
    static constexpr int kMinTaps = 12;
    static constexpr double kMaxSpreadMs = 20;

    struct Result {
        std::vector<double> offsetsMs;  // per answered click, in click order; positive: late
        double meanMs = 0;
        double spreadMs = 0;  // standard deviation
        bool accepted = false;
    };
    static double ClickTime(int beat) { return kLeadIn + beat * kBeat; }
    // Each tap goes to the nearest click within half a beat; a click keeps its first tap.
    static Result Evaluate(const std::vector<double>& tapSeconds);
    // The click track: a short tick on every beat (the first one higher).
    static std::shared_ptr<engine::AudioClip> ClickTrack();
};

class CalibrationUI : public UIObject {
public:
    enum class Pass { None, Audio, Visual };

    engine::Ref<engine::Button> audioBtn, visualBtn, applyBtn, closeBtn;
    engine::Ref<engine::Text> statusTxt, tapsTxt, resultTxt, offsetsTxt, applyTxt;
    engine::Ref<engine::GameObject> controls, flashBar;
    engine::Ref<engine::AudioSource> clickSource;
    // How long the bar stays lit after each beat of the silent pass (seconds).
    float flashSeconds = 0.1f;

    void OnOpen(const UIParam& parameter) override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

    Pass running() const { return pass_; }
    const TapCalibration::Result& result() const { return result_; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Begin(Pass pass);
    void Finish();
    void Apply();
    void ShowOffsets();

    Pass pass_ = Pass::None;
    Pass measured_ = Pass::None;
    std::vector<double> taps_;
    TapCalibration::Result result_;
};

}  // namespace game
