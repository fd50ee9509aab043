/*
 * Keeps the registry of voices, hands it to the sound thread as immutable snapshots, and lets a
 * component control one voice. Adding or removing a voice or changing its clip takes the mutex and
 * swaps in a new snapshot; play state, position and volume go straight through the voice's atomics
 * and need no publishing. A lease announces which snapshot the sound thread is reading, and
 * replaced ones are deleted on the game side once no lease names them. Without an audio device,
 * Advance moves the positions instead.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// The mutex is the game side's only: the sound thread never takes it.
struct SystemState {
    // Guards the voice list and the retired list, and keeps publishing to one thread at a time.
    std::mutex mutex;
    std::vector<std::weak_ptr<Voice>> voices;
    std::atomic<bool> pause{false};
    std::atomic<float> volume{1};
    std::atomic<float> busVolumes[2] = {1.0f, 1.0f};
    double (*reader)(const Voice&) = nullptr;
    // The published snapshot, the one the sound thread holds (or null), and replaced ones waiting
    // until the sound thread is done with them.
    std::atomic<const VoiceSnapshot*> current{nullptr};
    std::atomic<const VoiceSnapshot*> inUse{nullptr};
    std::vector<const VoiceSnapshot*> retired;
    ~SystemState() {
        delete current.load();
        for (auto* r : retired) delete r;
    }
};
// An atomic that fell back to a hidden lock could make the sound thread wait for the game thread,
// so such a platform fails to compile.
static_assert(std::atomic<const VoiceSnapshot*>::is_always_lock_free);
static_assert(std::atomic<double>::is_always_lock_free && std::atomic<float>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

// Built on first use, so a source constructed during static initialisation still finds it ready.
SystemState& S() {
    static SystemState s;
    return s;
}
// Stands in before the first publish, so a lease has a valid set to read.
const VoiceSnapshot kEmpty;

// With the mutex held.
void CollectLocked(SystemState& s) {
    // Sequentially consistent with the lease: a snapshot not in use after it was replaced can never
    // be taken up again (the sound thread re-checks `current` after announcing what it holds).
    auto& r = s.retired;
    r.erase(std::remove_if(r.begin(), r.end(),
                           [&](const VoiceSnapshot* snap) {
                               // Still held by the sound thread: it stays in the list for a later
                               // collection.
                               if (s.inUse.load() == snap) return false;
                               delete snap;
                               return true;
                           }),
            r.end());
}

// Call with the mutex held. Builds the complete set before the exchange makes it visible, so a
// reader sees either the old set or the new one. The old one is retired rather than deleted, as a
// lease may still name it. Expired voices are left out.
void PublishLocked(SystemState& s) {
    auto* fresh = new VoiceSnapshot;
    fresh->entries.reserve(s.voices.size());
    for (auto& w : s.voices)
        if (auto v = w.lock()) fresh->entries.push_back({v, v->clip.load()});
    if (const VoiceSnapshot* old = s.current.exchange(fresh)) s.retired.push_back(old);
    CollectLocked(s);
}
}  // namespace

AudioSystem::Lease::Lease() {
    SystemState& s = S();
    const VoiceSnapshot* snap = s.current.load();
    for (;;) {
        s.inUse.store(snap);
        // Between the load and the announcement, the game thread may have replaced and freed this
        // snapshot. Only if it is still current after being announced may it be read; otherwise
        // the newer one is announced and checked in turn.
        const VoiceSnapshot* again = s.current.load();
        if (again == snap) break;
        snap = again;
    }
    snapshot_ = snap ? snap : &kEmpty;
}

// Only lets go; the memory is freed by the next publish or collection, so the sound thread does
// not delete a snapshot here.
AudioSystem::Lease::~Lease() { S().inUse.store(nullptr); }

void AudioSystem::Add(const std::shared_ptr<Voice>& v) {
    std::lock_guard lock(S().mutex);
    S().voices.push_back(v);
    PublishLocked(S());
}

void AudioSystem::Remove(const Voice* v) {
    std::lock_guard lock(S().mutex);
    auto& list = S().voices;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::weak_ptr<Voice>& w) {
                                  auto p = w.lock();
                                  // Entries whose voice is already gone are swept out along with
                                  // the requested one.
                                  return !p || p.get() == v;
                              }),
               list.end());
    PublishLocked(S());
}

void AudioSystem::Publish() {
    std::lock_guard lock(S().mutex);
    PublishLocked(S());
}

void AudioSystem::Collect() {
    std::lock_guard lock(S().mutex);
    CollectLocked(S());
}

// Returns owning pointers, so callers can work through the list after the mutex is released
// without a voice vanishing.
std::vector<std::shared_ptr<Voice>> AudioSystem::Voices() {
    std::lock_guard lock(S().mutex);
    std::vector<std::shared_ptr<Voice>> out;
    out.reserve(S().voices.size());
    for (auto& w : S().voices)
        if (auto p = w.lock()) out.push_back(std::move(p));
    return out;
}

void AudioSystem::Advance(double dt) {
    if (S().pause) return;
    for (auto& v : Voices()) {
        auto clip = v->clip.load();
        if (!v->playing || v->paused || !clip) continue;
        double step = dt;
        double delay = v->delay;
        if (delay > 0) {
            // A delay that uses up the whole step produces no movement. Otherwise only the
            // remainder counts: with a delay of 0.2 s and a step of 0.5 s, the voice moves by 0.3
            // s, which is 13230 frames at 44100 Hz and pitch 1.
            if (delay >= step) {
                v->delay = delay - step;
                continue;
            }
            step -= delay;
            v->delay = 0;
        }
        double pos = v->position + static_cast<double>(v->pitch) * clip->frequency * step;
        double len = clip->samples();
        if (pos >= len) {
            if (v->loop && len > 0) {
                // Keeps the overshoot so that loops stay in time: position 1050 in a clip of 1000
                // frames continues at 50. The length check avoids a division by zero for an empty
                // clip.
                pos = std::fmod(pos, len);
            } else {
                // A finished voice rewinds, so the next Play starts from the beginning.
                pos = 0;
                v->playing = false;
            }
        } else if (pos < 0) {
            pos = 0;
        }
        v->position = pos;
    }
}

bool AudioSystem::pause() { return S().pause; }
void AudioSystem::SetPause(bool p) { S().pause = p; }
float AudioSystem::volume() { return S().volume; }
void AudioSystem::SetVolume(float v) { S().volume = std::clamp(v, 0.0f, 1.0f); }
float AudioSystem::busVolume(AudioBus bus) {
    const int b = static_cast<int>(bus);
    return b >= 0 && b < 2 ? S().busVolumes[b].load() : 1.0f;
}
void AudioSystem::SetBusVolume(AudioBus bus, float v) {
    const int b = static_cast<int>(bus);
    // A NaN or infinite value becomes full volume. A bus outside the array is ignored here and
    // reads as 1.
    if (b >= 0 && b < 2) S().busVolumes[b] = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}
void AudioSystem::SetPositionReader(double (*reader)(const Voice&)) { S().reader = reader; }
// Falls back to the stored position when no reader is installed, as with the headless device.
double AudioSystem::ReadPosition(const Voice& v) { return S().reader ? S().reader(v) : v.position.load(); }

AudioSource::AudioSource() : voice_(std::make_shared<Voice>()) { AudioSystem::Add(voice_); }

AudioSource::~AudioSource() {
    // A leased snapshot can keep the voice alive beyond this component, so it is marked as stopped
    // before it leaves the registry.
    voice_->playing = false;
    AudioSystem::Remove(voice_.get());
}

void AudioSource::Awake() {
    // The clip has to be set before activation; one assigned later does not start by itself.
    if (playOnAwake && voice_->clip.load()) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> c) {
    // Stopping first rewinds the voice, so a position from the old clip is not carried into the
    // new one.
    Stop();
    voice_->clip = std::move(c);
    // The sound thread mixes the clip of the published set, never this field: publish the change.
    AudioSystem::Publish();
}

// Does nothing without a clip. Cancels a pending delay and continues from the stored position, so
// a paused voice resumes where it was and a stopped one starts at 0.
void AudioSource::Play() {
    if (!voice_->clip.load()) return;
    voice_->delay = 0;
    voice_->paused = false;
    if (!voice_->playing) voice_->position = voice_->position.load();
    voice_->playing = true;
}

void AudioSource::PlayDelayed(float delay) {
    if (!voice_->clip.load()) return;
    // A negative delay counts as none. The position is left as it is.
    voice_->delay = std::max(0.0f, delay);
    voice_->paused = false;
    voice_->playing = true;
}

void AudioSource::Stop() {
    voice_->playing = false;
    voice_->paused = false;
    voice_->delay = 0;
    voice_->position = 0;
}

void AudioSource::Pause() {
    // Only a playing voice can be paused. The playing flag stays set, so clearing the pause is
    // enough to resume.
    if (voice_->playing) voice_->paused = true;
}

void AudioSource::UnPause() { voice_->paused = false; }

bool AudioSource::isPlaying() const { return voice_->playing && !voice_->paused; }

double AudioSource::exactSamples() const { return AudioSystem::ReadPosition(*voice_); }

float AudioSource::time() const {
    auto clip = voice_->clip.load();
    if (!clip || clip->frequency <= 0) return 0;
    return static_cast<float>(exactSamples() / clip->frequency);
}

void AudioSource::SetTime(float seconds) {
    auto clip = voice_->clip.load();
    if (!clip) return;
    // Truncates to whole frames: 0.5 s at 44100 Hz becomes frame 22050.
    SetTimeSamples(static_cast<int>(seconds * static_cast<float>(clip->frequency)));
}

int AudioSource::timeSamples() const { return static_cast<int>(exactSamples()); }

void AudioSource::SetTimeSamples(int frames) {
    auto clip = voice_->clip.load();
    int len = clip ? clip->samples() : 0;
    // The last valid frame is the length minus one, so 1500 in a clip of 1000 frames becomes 999.
    // With no clip or an empty one, the result is 0.
    voice_->position = static_cast<double>(std::clamp(frames, 0, std::max(0, len - 1)));
    voice_->publishedAt = 0;
}

// Absent keys keep their current values, and a value of the wrong JSON type makes the conversion
// throw. Volume goes through the setter and is clamped to 0..1. Any bus other than "music" selects
// the effects bus.
void AudioSource::LoadSettings(const nlohmann::json& s, const ObjectResolver&) {
    if (s.contains("volume")) SetVolume(s["volume"].get<float>());
    if (s.contains("pitch")) SetPitch(s["pitch"].get<float>());
    if (s.contains("loop")) SetLoop(s["loop"].get<bool>());
    if (s.contains("playOnAwake")) playOnAwake = s["playOnAwake"].get<bool>();
    if (s.contains("bus")) SetBus(s["bus"] == "music" ? AudioBus::Music : AudioBus::Effects);
}

}  // namespace engine
