/*
 * Measures how early or late a player taps against a click track and offers the mean as the audio
 * or visual offset. Begin starts a pass and plays the track, Update collects taps on the track's
 * clock and draws the flashes, and Finish hands the taps to TapCalibration::Evaluate and shows the
 * result. Apply then stores an accepted result. The current pass is held in pass_ and the one last
 * finished in measured_, so a result still knows which offset it belongs to.
 */
#include "ui/windows/CalibrationUI.h"

#include <cmath>
#include <numeric>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/PlayerOffsets.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Button.h"
#include "engine/render/Text.h"
#include "engine/system/Preferences.h"
#include "ui/windows/UiRefs.h"

namespace game {
namespace {

// Rounds to whole milliseconds, so 12.6 reads "+13 ms" and -0.4 reads "0 ms" with no sign.
std::string SignedMs(double ms) {
    long r = std::lround(ms);
    return (r > 0 ? "+" : "") + std::to_string(r) + " ms";
}

}  // namespace

// Matches each tap to its nearest click and judges the offsets, where a positive one is a late
// tap. Taps nearest to no real click are dropped, so presses before or after the track do not
// spoil the mean.
TapCalibration::Result TapCalibration::Evaluate(const std::vector<double>& taps) {
    // NAN marks a click that got no tap, since 0 is a valid offset.
    std::vector<double> byClick(kBeats, NAN);
    for (double t : taps) {
        // With a lead-in of 1 s and a beat of 0.5 s, say, a tap at 2.03 s gives 2.06 and goes to
        // click 2.
        long k = std::lround((t - kLeadIn) / kBeat);
        if (k < 0 || k >= kBeats) continue;
        double offset = t - ClickTime(static_cast<int>(k));
        if (std::fabs(offset) > kBeat / 2) continue;
        // Only the first tap kept for a click counts, so a double tap adds no second offset.
        if (std::isnan(byClick[static_cast<size_t>(k)])) byClick[static_cast<size_t>(k)] = offset * 1000.0;
    }
    Result r;
    for (double ms : byClick)
        if (!std::isnan(ms)) r.offsetsMs.push_back(ms);
    // Returning here keeps the mean from dividing by zero.
    if (r.offsetsMs.empty()) return r;
    const double n = static_cast<double>(r.offsetsMs.size());
    r.meanMs = std::accumulate(r.offsetsMs.begin(), r.offsetsMs.end(), 0.0) / n;
    double squares = 0;
    for (double ms : r.offsetsMs) squares += (ms - r.meanMs) * (ms - r.meanMs);
    // This is the standard deviation over the taps themselves: offsets of 10, 20 and 30 have mean
    // 20 and a spread of about 8.2.
    r.spreadMs = std::sqrt(squares / n);
    r.accepted = static_cast<int>(r.offsetsMs.size()) >= kMinTaps && r.spreadMs < kMaxSpreadMs;
    return r;
}

std::shared_ptr<engine::AudioClip> TapCalibration::ClickTrack() {
    // The track is built on the first call and shared by later ones, so callers must not change
    // its samples.
    static std::shared_ptr<engine::AudioClip> track = [] {
        const int rate = 48000;
        // One beat is left after the last click, which outlasts the half beat in which a late tap
        // still counts.
        const int frames = static_cast<int>((ClickTime(kBeats - 1) + kBeat) * rate);
        auto clip = engine::AudioClip::Create("CalibrationClicks", frames, 1, rate);
        // This is 1440 frames, or 30 ms at this rate.
        const int tick = rate * 30 / 1000;
        for (int beat = 0; beat < kBeats; ++beat) {
            // The click starts exactly on the beat's sample: what the player hears is where we measure.
            const int start = static_cast<int>(std::lround(ClickTime(beat) * rate));
            // Beats 0, 4, 8 and so on sound higher, which lets the player hear the bar.
            const double hz = beat % 4 == 0 ? 1760.0 : 1320.0;
            for (int i = 0; i < tick && start + i < frames; ++i) {
                // The loudness falls from 1 to about 0.0025 over the tick, so the click fades out
                // rather than being cut off.
                double env = std::exp(-6.0 * i / tick);
                clip->data[static_cast<size_t>(start + i)] =
                    static_cast<float>(0.6 * env * std::sin(2.0 * 3.14159265358979 * hz * i / rate));
            }
        }
        return clip;
    }();
    return track;
}

void CalibrationUI::Awake() {
    if (auto* b = audioBtn.get()) b->onClick.AddListener([this] { Begin(Pass::Audio); });
    if (auto* b = visualBtn.get()) b->onClick.AddListener([this] { Begin(Pass::Visual); });
    if (auto* b = applyBtn.get()) b->onClick.AddListener([this] { Apply(); });
    if (auto* b = closeBtn.get()) b->onClick.AddListener([this] { Close(); });
}

void CalibrationUI::OnOpen(const UIParam&) {
    // Clearing measured_ also keeps Apply from using a result left from an earlier opening, as
    // result_ itself is not reset here.
    pass_ = measured_ = Pass::None;
    refs::SetActive(flashBar, false);
    if (applyBtn) applyBtn->gameObject()->SetActive(false);
    if (auto* t = statusTxt.get()) t->SetText("SOUND: tap on each click. FLASH: tap on each flash.");
    if (auto* t = tapsTxt.get()) t->SetText("");
    if (auto* t = resultTxt.get()) t->SetText("");
    ShowOffsets();
}

void CalibrationUI::ShowOffsets() {
    if (auto* t = offsetsTxt.get())
        t->SetText("Audio offset " + SignedMs(engine::PlayerOffsets::audioMs()) + " · visual offset " +
                   SignedMs(engine::PlayerOffsets::visualMs()));
}

void CalibrationUI::Begin(Pass pass) {
    engine::AudioSource* source = clickSource.get();
    // A second start during a pass is ignored, because it would clear the taps and restart the
    // clock under them.
    if (!source || pass_ != Pass::None) return;
    pass_ = pass;
    taps_.clear();
    // The controls stay hidden during the pass and come back in Finish.
    refs::SetActive(controls, false);
    refs::SetActive(flashBar, false);
    if (auto* t = statusTxt.get())
        t->SetText(pass == Pass::Audio ? "Tap on every click (a lane key or the screen)" : "Tap on every flash");
    if (auto* t = tapsTxt.get()) t->SetText("");
    if (auto* t = resultTxt.get()) t->SetText("");
    // Clip, loop and mute are set for each pass, so a sound pass after a silent one is heard
    // again, and without looping the track can end the pass by itself.
    source->SetClip(TapCalibration::ClickTrack());
    source->SetLoop(false);
    // The silent pass still runs the track: its clock times the flashes and the taps.
    source->SetMute(pass == Pass::Visual);
    source->Play();
}

void CalibrationUI::Update() {
    // Taps are read in Update, not in the manager's OnUpdate: the frame's touch changes are the
    // frame's own, and a window the manager updates late must not miss any.
    UIObject::Update();
    engine::AudioSource* source = clickSource.get();
    if (pass_ == Pass::None || !source) return;
    auto clip = source->clip();
    // The rate is a divisor below, so a clip without one is skipped.
    if (!clip || clip->frequency <= 0) return;
    const double rate = clip->frequency;
    const double now = source->exactSamples() / rate;
    // Each tap is placed on the track's clock at the moment it happened, not at this frame.
    const double perSecond = static_cast<double>(source->pitch());
    for (const engine::TouchEvent& e : engine::Input::touchEvents()) {
        if (e.phase != engine::TouchPhase::Began) continue;
        // The event time is set against the frame time and scaled by the pitch. At pitch 1, a
        // touch 6 ms before the frame time with the track at 4.000 s is stored as 3.994.
        taps_.push_back(now + (e.time - engine::Input::frameTime()) * perSecond);
    }
    if (pass_ == Pass::Visual) {
        // Rounding down picks the latest click already reached, unlike the nearest one used for
        // taps. During the lead-in k is negative and the bar stays hidden.
        long k = std::lround(std::floor((now - TapCalibration::kLeadIn) / TapCalibration::kBeat));
        double since = now - TapCalibration::kLeadIn - static_cast<double>(k) * TapCalibration::kBeat;
        refs::SetActive(flashBar, k >= 0 && k < TapCalibration::kBeats && since < flashSeconds);
    }
    // Evaluate drops taps more than half a beat from a click, so waiting longer than this would
    // gain nothing. The pass also ends if the source stops early.
    const double end = TapCalibration::ClickTime(TapCalibration::kBeats - 1) + TapCalibration::kBeat / 2;
    if (now >= end || !source->isPlaying()) Finish();
}

void CalibrationUI::Finish() {
    if (auto* source = clickSource.get()) source->Stop();
    // The pass must be copied before it is cleared, since the texts below and Apply read
    // measured_.
    measured_ = pass_;
    pass_ = Pass::None;
    refs::SetActive(flashBar, false);
    refs::SetActive(controls, true);
    result_ = TapCalibration::Evaluate(taps_);
    std::string list;
    for (size_t i = 0; i < result_.offsetsMs.size(); ++i) {
        // Eight offsets go on a line, and the last three characters are cut so that "+13 ms" is
        // listed as "+13".
        list += (i % 8 == 0 ? (i ? "\n" : "") : "  ") + SignedMs(result_.offsetsMs[i]).substr(0, SignedMs(result_.offsetsMs[i]).size() - 3);
    }
    if (auto* t = tapsTxt.get()) t->SetText(list.empty() ? "No taps" : list);
    const int n = static_cast<int>(result_.offsetsMs.size());
    if (auto* t = resultTxt.get())
        t->SetText(n ? "Mean " + SignedMs(result_.meanMs) + ", spread " + std::to_string(std::lround(result_.spreadMs)) +
                           " ms, " + std::to_string(n) + " of 16 taps"
                     : "");
    const char* what = measured_ == Pass::Audio ? "audio" : "visual";
    std::string status;
    // The count is tested first, so a refusal in the next branch can only come from the spread.
    // The 12 and 20 in these texts are written out and have to follow kMinTaps and kMaxSpreadMs.
    if (n < TapCalibration::kMinTaps) status = "Only " + std::to_string(n) + " taps: at least 12 are needed. Try again.";
    else if (!result_.accepted)
        status = "Too uneven (spread " + std::to_string(std::lround(result_.spreadMs)) + " ms, under 20 needed). Try again.";
    else status = std::string("Steady. Set the ") + what + " offset to " + SignedMs(result_.meanMs) + "?";
    if (auto* t = statusTxt.get()) t->SetText(status);
    if (applyBtn) applyBtn->gameObject()->SetActive(result_.accepted);
    if (auto* t = applyTxt.get()) t->SetText(std::string("SET ") + (measured_ == Pass::Audio ? "AUDIO " : "VISUAL ") + SignedMs(result_.meanMs));
}

void CalibrationUI::Apply() {
    if (!result_.accepted || measured_ == Pass::None) return;
    // The rounded value is stored, so the offset in use is the one the player was shown.
    const double ms = static_cast<double>(std::lround(result_.meanMs));
    if (measured_ == Pass::Audio) engine::PlayerOffsets::SetAudioMs(ms);
    else engine::PlayerOffsets::SetVisualMs(ms);
    // A setting the player chose is on disk at once, not only when the game quits.
    engine::Preferences::Save();
    if (auto* t = statusTxt.get())
        t->SetText(std::string(measured_ == Pass::Audio ? "Audio" : "Visual") + " offset set to " + SignedMs(ms));
    if (applyBtn) applyBtn->gameObject()->SetActive(false);
    // Once applied, the result is spent, and another call to Apply does nothing until a new pass
    // is accepted.
    result_.accepted = false;
    ShowOffsets();
}

void CalibrationUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    refs::Read(s, "audioBtn", r, audioBtn);
    refs::Read(s, "visualBtn", r, visualBtn);
    refs::Read(s, "applyBtn", r, applyBtn);
    refs::Read(s, "closeBtn", r, closeBtn);
    refs::Read(s, "statusTxt", r, statusTxt);
    refs::Read(s, "tapsTxt", r, tapsTxt);
    refs::Read(s, "resultTxt", r, resultTxt);
    refs::Read(s, "offsetsTxt", r, offsetsTxt);
    refs::Read(s, "applyTxt", r, applyTxt);
    refs::Read(s, "controls", r, controls);
    refs::Read(s, "flashBar", r, flashBar);
    refs::Read(s, "clickSource", r, clickSource);
    // The flash has to be shorter than a beat, or the bar would stay lit from one flash to the
    // next.
    settings::Read(s, "flashSeconds", flashSeconds);
}

}  // namespace game
