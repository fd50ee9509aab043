/*
 * Connects the rows of the settings panel to the stored player settings, offsets and bindings. A
 * click changes the store and then calls Refresh, which reads everything back, so the window keeps
 * no copy of the values. Rebinding takes two steps: a lane button sets what is awaited, and Update
 * takes the next key or pad button. Lane input is suspended from opening to closing, except while
 * the timing check is in front.
 */
#include "ui/windows/SettingsUI.h"

#include <cmath>

#include "engine/audio/PlayerOffsets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "engine/render/Button.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/system/PlayerSettings.h"
#include "engine/system/Preferences.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/UiRefs.h"

namespace game {
namespace {

using engine::InputBindings;
using engine::PlayerSettings;

constexpr int kScanEscape = 41;
const engine::Color kSoft{0.79f, 0.76f, 0.94f, 1}, kRefused{1.0f, 0.45f, 0.4f, 1}, kGold{1.0f, 0.83f, 0.36f, 1};

// Rounded rather than cut off, so a volume slightly under 0.3 after several float steps still
// reads 30 %.
std::string Percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + " %"; }
std::string SignedMs(double ms) {
    // The sign is chosen after rounding: 5 gives "+5 ms", -5 gives "-5 ms" and 0.4 gives "0 ms"
    // without a plus.
    long r = std::lround(ms);
    return (r > 0 ? "+" : "") + std::to_string(r) + " ms";
}
// False as well when there is no window manager or the window was never created.
bool CalibrationInFront() {
    UIMgr* ui = UIMgr::singleton();
    auto w = ui ? ui->Find("CalibrationUI") : nullptr;
    return w && w->HasOpen();
}

}  // namespace

// The path is relative to "Panel"; null when the object or its Button is missing.
engine::Button* SettingsUI::ButtonAt(const std::string& path) const {
    engine::Transform* t = gameObject()->transform().Find("Panel/" + path);
    return t ? t->gameObject()->GetComponent<engine::Button>() : nullptr;
}

engine::Text* SettingsUI::TextAt(const std::string& path) const {
    engine::Transform* t = gameObject()->transform().Find("Panel/" + path);
    return t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
}

// A row the template leaves out is skipped silently.
void SettingsUI::Wire(const std::string& path, std::function<void()> fn) {
    if (engine::Button* b = ButtonAt(path)) b->onClick.AddListener(std::move(fn));
}

void SettingsUI::Awake() {
    // The step is read at the press, and Refresh then shows whatever value the setter kept.
    Wire("Music/Minus", [this] { PlayerSettings::SetMusicVolume(PlayerSettings::musicVolume() - volumeStep); Refresh(); });
    Wire("Music/Plus", [this] { PlayerSettings::SetMusicVolume(PlayerSettings::musicVolume() + volumeStep); Refresh(); });
    Wire("Effects/Minus", [this] { PlayerSettings::SetEffectsVolume(PlayerSettings::effectsVolume() - volumeStep); Refresh(); });
    Wire("Effects/Plus", [this] { PlayerSettings::SetEffectsVolume(PlayerSettings::effectsVolume() + volumeStep); Refresh(); });
    // Shared by the four offset buttons. Each handler takes a copy of this lambda, because the
    // local one ends with Awake.
    auto offset = [this](bool audio, double delta) {
        if (audio) engine::PlayerOffsets::SetAudioMs(engine::PlayerOffsets::audioMs() + delta);
        else engine::PlayerOffsets::SetVisualMs(engine::PlayerOffsets::visualMs() + delta);
        engine::Preferences::Save();
        Refresh();
    };
    Wire("AudioOffset/Minus", [this, offset] { offset(true, -offsetStepMs); });
    Wire("AudioOffset/Plus", [this, offset] { offset(true, offsetStepMs); });
    Wire("VisualOffset/Minus", [this, offset] { offset(false, -offsetStepMs); });
    Wire("VisualOffset/Plus", [this, offset] { offset(false, offsetStepMs); });
    for (int lane = 0; lane < InputBindings::kLanes; ++lane) {
        Wire("Keys/Lane" + std::to_string(lane), [this, lane] { StartListening(Listen::Key, lane); });
        Wire("Pad/Lane" + std::to_string(lane), [this, lane] { StartListening(Listen::Pad, lane); });
    }
    Wire("Fullscreen/Toggle", [this] { PlayerSettings::SetFullscreen(!PlayerSettings::fullscreen()); Refresh(); });
    Wire("ColourBlind/Toggle", [this] { PlayerSettings::SetColourBlindSafe(!PlayerSettings::colourBlindSafe()); Refresh(); });
    Wire("Fps/Toggle", [this] { PlayerSettings::SetShowFps(!PlayerSettings::showFps()); Refresh(); });
    if (auto* b = timingBtn.get())
        b->onClick.AddListener([this] {
            // Drops a half-made binding, so none is left waiting behind the timing check.
            StopListening();
            if (UIMgr* ui = UIMgr::singleton()) ui->Open("CalibrationUI");
        });
    if (auto* b = closeBtn.get()) b->onClick.AddListener([this] { Close(); });
}

void SettingsUI::OnOpen(const UIParam&) {
    listen_ = Listen::None;
    lane_ = -1;
    // Matches the suspension set below; Update acts only when this value changes.
    front_ = true;
    Say("Changes apply at once and are kept.");
    Refresh();
    engine::Input::SetLaneInputSuspended(true);
}

void SettingsUI::OnClose() {
    // Must undo the suspension from OnOpen, or the lanes would stay dead in the next song.
    engine::Input::SetLaneInputSuspended(false);
}

void SettingsUI::KeyClose() {
    // The back key goes to the earliest window that takes it: the timing check opened from here is
    // in front, so it is the one that closes.
    if (CalibrationInFront()) {
        if (UIMgr* ui = UIMgr::singleton()) ui->Close("CalibrationUI");
        return;
    }
    // The first press only cancels the binding; a second one closes the window.
    if (listen_ != Listen::None) {
        StopListening();
        Say("Unchanged.");
        return;
    }
    UIObject::KeyClose();
}

void SettingsUI::Say(const std::string& message, bool refused) {
    // Kept even without a text object, so status() still answers.
    status_ = message;
    if (auto* t = statusTxt.get()) {
        t->SetText(message);
        t->SetColor(refused ? kRefused : kSoft);
    }
}

// Pressing another lane's button while one is waiting simply moves the wait there. Lanes count
// from 0 inside and from 1 in the message.
void SettingsUI::StartListening(Listen what, int lane) {
    listen_ = what;
    lane_ = lane;
    Say(what == Listen::Key ? "Press the new key for lane " + std::to_string(lane + 1) + " (Escape keeps it)"
                            : "Press the new gamepad button for lane " + std::to_string(lane + 1) + " (Escape keeps it)");
    Refresh();
}

// Leaves the status line alone, so the result of a binding stays readable.
void SettingsUI::StopListening() {
    listen_ = Listen::None;
    lane_ = -1;
    Refresh();
}

void SettingsUI::Update() {
    UIObject::Update();
    // The timing check opened from here takes lane keys as taps: they press again while it is in front.
    const bool front = !CalibrationInFront();
    // Acts on the change only, not every frame: suspended again when the check closes, released
    // when it opens.
    if (front != front_) {
        front_ = front;
        engine::Input::SetLaneInputSuspended(front);
        if (front) Refresh();  // the check may have set an offset
    }
    if (!front || listen_ == Listen::None) return;
    // Keys are read here, in the frame they went down, by their place on the keyboard.
    if (listen_ == Listen::Key) {
        for (int scancode : engine::Input::scancodesDown()) {
            if (scancode == kScanEscape) return;  // the back key: KeyClose keeps the old binding
            InputBindings::Result r = InputBindings::SetLaneKey(lane_, scancode);
            // A refused key shows its reason and keeps listening, so the player can try another at
            // once.
            Say(r.message, !r.ok);
            if (r.ok) StopListening();
            // Only the first key of the frame counts, even if several went down together.
            return;
        }
    } else {
        // Same rules as for keys; Escape is not looked for here, as KeyClose handles it.
        for (int button : engine::Input::padButtonsDown()) {
            InputBindings::Result r = InputBindings::SetPadButton(lane_, button);
            Say(r.message, !r.ok);
            if (r.ok) StopListening();
            return;
        }
    }
}

// Rebuilds every row from the stores, so it must follow each change, including one to listen_ or
// lane_. Missing objects are skipped.
void SettingsUI::Refresh() {
    auto fill = [this](const std::string& row, float v) {
        if (auto* t = TextAt(row + "/Value")) t->SetText(Percent(v));
        engine::Transform* f = gameObject()->transform().Find("Panel/" + row + "/Bar/Fill");
        // The volume serves directly as the fill amount: 0.5 fills half the bar and reads 50 %.
        if (auto* image = f ? f->gameObject()->GetComponent<engine::Image>() : nullptr) image->SetFillAmount(v);
    };
    fill("Music", PlayerSettings::musicVolume());
    fill("Effects", PlayerSettings::effectsVolume());
    if (auto* t = TextAt("AudioOffset/Value")) t->SetText(SignedMs(engine::PlayerOffsets::audioMs()));
    if (auto* t = TextAt("VisualOffset/Value")) t->SetText(SignedMs(engine::PlayerOffsets::visualMs()));
    const auto keys = InputBindings::laneKeys();
    const auto pad = InputBindings::padButtons();
    for (int lane = 0; lane < InputBindings::kLanes; ++lane) {
        const std::string n = std::to_string(lane);
        // At most one label waits at a time, since both tests need the same lane_ and a different
        // listen_.
        const bool keyWaits = listen_ == Listen::Key && lane_ == lane, padWaits = listen_ == Listen::Pad && lane_ == lane;
        if (auto* t = TextAt("Keys/Lane" + n + "/Label")) {
            t->SetText(keyWaits ? "?" : InputBindings::KeyName(keys[static_cast<size_t>(lane)]));
            t->SetColor(keyWaits ? kGold : engine::Color::white());
        }
        if (auto* t = TextAt("Pad/Lane" + n + "/Label")) {
            t->SetText(padWaits ? "?" : InputBindings::PadButtonName(pad[static_cast<size_t>(lane)]));
            t->SetColor(padWaits ? kGold : engine::Color::white());
        }
    }
    auto toggle = [this](const std::string& row, bool on) {
        if (auto* t = TextAt(row + "/Toggle/Label")) t->SetText(on ? "ON" : "OFF");
        // The lamp object is switched on or off as a whole, beside the ON or OFF text.
        if (engine::Transform* lamp = gameObject()->transform().Find("Panel/" + row + "/Lamp")) lamp->gameObject()->SetActive(on);
    };
    toggle("Fullscreen", PlayerSettings::fullscreen());
    toggle("ColourBlind", PlayerSettings::colourBlindSafe());
    toggle("Fps", PlayerSettings::showFps());
}

// Only these three objects come as references; the rows are looked up by path. The buttons must be
// set before Awake wires them.
void SettingsUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    refs::Read(s, "statusTxt", r, statusTxt);
    refs::Read(s, "closeBtn", r, closeBtn);
    refs::Read(s, "timingBtn", r, timingBtn);
    settings::Read(s, "volumeStep", volumeStep);
    settings::Read(s, "offsetStepMs", offsetStepMs);
}

}  // namespace game
