#pragma once
// A simple 2D particle emitter for touch bursts and decorations. Particles live in the system's own
// space (canvas units under a canvas, world units elsewhere): they start at the emitter shape with a
// speed along the shape's directions, fall with gravity, fade and grow or shrink over their life, and
// are drawn as tinted quads of the system's sprite (plain quads without one). The emitter has its own
// random generator, so effects never disturb the game's random sequence.
#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

class ParticleSystem : public Renderer {
public:
    static constexpr int MAX_PARTICLES = 10000;
    enum class Shape { Point = 0, Circle = 1, Cone = 2, Box = 3 };
    struct Burst {
        float time = 0;
        int count = 10;
    };

    // Main module.
    float duration = 1;
    bool looping = false;
    bool playOnAwake = true;
    float startDelay = 0;
    float startLifetime = 1, startLifetimeMax = 1;  // lifetime drawn between the two
    float startSpeed = 100, startSpeedMax = 100;
    float startSize = 20, startSizeMax = 20;
    float startRotation = 0, startRotationMax = 0;  // degrees
    Color startColor = Color::white();
    float gravity = 0;  // units per second², downwards
    int maxParticles = 500;
    // Emission.
    float rateOverTime = 0;
    std::vector<Burst> bursts;
    // Shape: emission directions spread by `angle` degrees either side of up (cone), or all round.
    Shape shape = Shape::Cone;
    float radius = 0;
    float angle = 25;
    Vector2 boxSize{0, 0};
    // Over lifetime: alpha and size multipliers at the end of a particle's life (linear from 1).
    float endAlpha = 0;
    float endSize = 1;
    std::shared_ptr<Sprite> sprite;
    uint32_t randomSeed = 0;  // 0: a fresh seed per system

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, whether playing or not.
    void Emit(int count);
    // Playing, or still showing particles (looking at child systems too).
    bool IsAlive(bool withChildren = true) const;
    bool isPlaying() const { return playing_ && !paused_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    bool isEmitting() const { return playing_ && !paused_ && emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }
    // Advances the simulation by `dt` seconds (the engine does it every frame with the frame time).
    void Simulate(float dt);

    void Draw(DrawList& list) override;
    void LoadSettings(const nlohmann::json& settings, const ObjectResolver& resolver) override;

    struct Particle {
        Vector2 position, velocity;
        float age = 0, lifetime = 1, size = 1, rotation = 0;
        Color color;
    };
    const std::vector<Particle>& particles() const { return particles_; }

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    template <class F>
    void ForEach(bool withChildren, F f);
    float Rand01();
    float Range(float a, float b) { return a + (b - a) * Rand01(); }
    void Spawn();

    std::vector<Particle> particles_;
    bool playing_ = false, paused_ = false, emitting_ = false;
    float time_ = 0;           // since play, delay included
    float emitCarry_ = 0;      // fractional particles owed by the rate
    size_t nextBurst_ = 0;
    uint32_t rng_ = 0;
};

}  // namespace engine
