#pragma once
// A playing voice attached to a scene object. The state that the audio device reads and advances is
// held in a Voice shared with the device: the headless device advances it by exactly
// pitch × rate × dt frames per frame; the SDL device mixes it and publishes its position.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

// Which of the player's two volume settings a voice follows: the songs (battle music, previews) or
// everything else (effects, clicks, interface sounds).
enum class AudioBus : int { Effects = 0, Music = 1 };

struct Voice {
    // Read by the mixer thread while the game may swap it, hence atomic.
    std::atomic<std::shared_ptr<AudioClip>> clip;
    std::atomic<bool> playing{false};
    std::atomic<bool> paused{false};
    std::atomic<double> position{0};  // in frames of the clip
    std::atomic<double> delay{0};     // seconds before a delayed play sounds
    std::atomic<float> volume{1};
    std::atomic<float> pitch{1};
    std::atomic<bool> loop{false};
    std::atomic<bool> mute{false};
    std::atomic<int> bus{static_cast<int>(AudioBus::Effects)};
    // Real backends interpolate the published position to the moment of the frame.
    std::atomic<double> publishedAt{0};
};

// The set of voices the sound thread mixes, each with the clip it had when the set was published.
// Built on the game thread and never changed once published: the sound thread reads it without a lock
// and without allocating, and everything in it stays alive until the sound thread has let go of it.
struct VoiceSnapshot {
    struct Entry {
        std::shared_ptr<Voice> voice;
        std::shared_ptr<AudioClip> clip;
    };
    std::vector<Entry> entries;
};

// All live voices; the headless device walks this list, the mixer thread the published snapshot.
class AudioSystem {
public:
    static void Add(const std::shared_ptr<Voice>& v);
    static void Remove(const Voice* v);
    static std::vector<std::shared_ptr<Voice>> Voices();
    // Publishes a new snapshot after a voice's clip changed (Add and Remove publish by themselves).
    static void Publish();
    // Frees snapshots the sound thread no longer holds (game thread; publishing does it too).
    static void Collect();

    // The sound thread's hold on the current snapshot: wait-free to take and to drop. Only one
    // thread (the device's) may hold a lease at a time.
    class Lease {
    public:
        Lease();
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        const VoiceSnapshot& snapshot() const { return *snapshot_; }

    private:
        const VoiceSnapshot* snapshot_;
    };
    // The headless device: moves every playing voice by exactly pitch × rate × dt frames.
    static void Advance(double dt);
    // The global pause and volume of all output (rewarded videos pause and mute everything).
    static bool pause();
    static void SetPause(bool p);
    static float volume();
    static void SetVolume(float v);
    // The player's music and effects volumes (0..1), applied by the mixer to every voice of the bus.
    static float busVolume(AudioBus bus);
    static void SetBusVolume(AudioBus bus, float v);
    // Real-time backends install a function that gives a voice's current position (interpolated);
    // without one the voice's stored position is used.
    static void SetPositionReader(double (*reader)(const Voice&));
    static double ReadPosition(const Voice& v);
};

// The global listener settings, as the game names them.
class AudioListener {
public:
    static bool pause() { return AudioSystem::pause(); }
    static void SetPause(bool p) { AudioSystem::SetPause(p); }
    static float volume() { return AudioSystem::volume(); }
    static void SetVolume(float v) { AudioSystem::SetVolume(v); }
};

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip() const { return voice_->clip.load(); }
    void SetClip(std::shared_ptr<AudioClip> c);
    float volume() const { return voice_->volume; }
    void SetVolume(float v) { voice_->volume = v < 0 ? 0 : (v > 1 ? 1 : v); }
    float pitch() const { return voice_->pitch; }
    void SetPitch(float p) { voice_->pitch = p; }
    bool loop() const { return voice_->loop; }
    void SetLoop(bool l) { voice_->loop = l; }
    bool mute() const { return voice_->mute; }
    void SetMute(bool m) { voice_->mute = m; }
    AudioBus bus() const { return static_cast<AudioBus>(voice_->bus.load()); }
    void SetBus(AudioBus b) { voice_->bus = static_cast<int>(b); }
    bool playOnAwake = false;

    void Play();
    // Starts after `delay` seconds; a delayed source counts as playing during its delay.
    void PlayDelayed(float delay);
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    // Position in seconds and in frames of the clip.
    float time() const;
    void SetTime(float seconds);
    int timeSamples() const;
    void SetTimeSamples(int frames);
    double exactSamples() const;

    void LoadSettings(const nlohmann::json& settings, const ObjectResolver& resolver) override;
    const std::shared_ptr<Voice>& voice() const { return voice_; }

protected:
    void Awake() override;
    void OnDisable() override;

private:
    std::shared_ptr<Voice> voice_;
};

}  // namespace engine
