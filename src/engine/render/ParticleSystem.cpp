/*
 * Runs a particle effect from emission to drawing. Play raises the state flags, Update hands the
 * frame time to Simulate, which moves and removes old particles and then emits new ones, and Draw
 * turns the survivors into quads. Emission and life are tracked apart: after Stop, emitting_ is
 * false but playing_ stays true until the last particle has died. Spawn takes its random values
 * from the system's own generator, so a fixed seed repeats an effect when the settings and time
 * steps are the same.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphic.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRef.h"

namespace engine {
namespace {
// Shared by every system without a seed of its own. Each one advances it when seeding, so two
// systems started together get different sequences; being atomic, it hands out distinct values
// across threads too.
std::atomic<uint32_t> g_seedCounter{0x9E3779B9u};
constexpr float DEG = 3.14159265358979f / 180.0f;
}  // namespace

// Applies f to this system alone, or to the systems found by the hierarchy search. The list is
// complete before the first call to f.
template <class F>
void ParticleSystem::ForEach(bool withChildren, F f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    std::vector<ParticleSystem*> all;
    gameObject()->GetComponentsInChildren(all, true);
    for (ParticleSystem* ps : all) f(*ps);
}

// Returns a value from 0 up to but not including 1. Zero in rng_ means not yet seeded, and seeding
// waits until the first draw.
float ParticleSystem::Rand01() {
    // xorshift32: small, fast and independent of the game's generator.
    if (rng_ == 0) rng_ = randomSeed ? randomSeed : (g_seedCounter += 0x6D2B79F5u);
    // The shared counter can wrap to zero, and xorshift would then return zero for ever.
    if (rng_ == 0) rng_ = 1;
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2 to the 24th; using all
    // 32 bits could round up to 1.
    return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::Awake() {
    // Starts this system only; a child system follows its own playOnAwake.
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    // A hidden effect does not keep its old particles for the next time it is shown.
    particles_.clear();
    playing_ = false;
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) {
        // Resuming keeps the clock, the carry and the next burst, so the effect goes on where it
        // stopped.
        if (ps.paused_) {
            ps.paused_ = false;
            return;
        }
        // Both flags are tested because a stopped system stays in playing_ while old particles
        // fade, and Play must then start emission again.
        if (ps.playing_ && ps.emitting_) return;
        ps.playing_ = true;
        ps.emitting_ = true;
        ps.time_ = 0;
        ps.emitCarry_ = 0;
        ps.nextBurst_ = 0;
        // Rewinds the generator so each fresh start repeats the same sequence. Without a fixed
        // seed the generator simply runs on.
        if (ps.randomSeed) ps.rng_ = ps.randomSeed;
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForEach(withChildren, [clear](ParticleSystem& ps) {
        ps.emitting_ = false;
        // Simulate does nothing while paused, so leaving this set would freeze the remaining
        // particles instead of letting them die out.
        ps.paused_ = false;
        if (clear) ps.particles_.clear();
        if (ps.particles_.empty()) ps.playing_ = false;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) {
        if (ps.playing_) ps.paused_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    auto alive = [](const ParticleSystem& ps) { return ps.emitting_ || !ps.particles_.empty(); };
    if (!withChildren) return alive(*this);
    std::vector<ParticleSystem*> all;
    gameObject()->GetComponentsInChildren(all, true);
    return std::any_of(all.begin(), all.end(), [&](ParticleSystem* ps) { return alive(*ps); });
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

// Adds one particle. The order of the random draws is shape, speed, lifetime, size, rotation;
// changing it changes how every fixed seed looks.
void ParticleSystem::Spawn() {
    // A full system drops the request before any random number is drawn.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Particle p;
    float dirAngle = 90.0f;
    switch (shape) {
        case Shape::Point: dirAngle = Range(0, 360); break;
        case Shape::Circle: {
            // The square root spreads particles evenly over the disc's area; a plain random radius
            // would crowd the centre. A draw of 0.25 gives half the radius. The particle then
            // flies outwards along the same angle.
            float a = Range(0, 360), r = radius * std::sqrt(Rand01());
            p.position = {std::cos(a * DEG) * r, std::sin(a * DEG) * r};
            dirAngle = a;
            break;
        }
        case Shape::Cone:
            // Angles run counterclockwise from the right, so 90 is up, and an angle of 25 gives
            // directions from 65 to 115 degrees.
            dirAngle = 90.0f + Range(-angle, angle);
            p.position = {Range(-radius, radius), 0};
            break;
        case Shape::Box:
            p.position = {Range(-boxSize.x / 2, boxSize.x / 2), Range(-boxSize.y / 2, boxSize.y / 2)};
            dirAngle = 90.0f;
            break;
    }
    // The upper end is raised to at least the lower one. With startSpeed 200 and startSpeedMax
    // still 100, the speed is 200 rather than something in between.
    float speed = Range(startSpeed, std::max(startSpeed, startSpeedMax));
    p.velocity = {std::cos(dirAngle * DEG) * speed, std::sin(dirAngle * DEG) * speed};
    // The floor keeps the lifetime above zero, since Draw divides by it.
    p.lifetime = std::max(0.001f, Range(startLifetime, std::max(startLifetime, startLifetimeMax)));
    p.size = Range(startSize, std::max(startSize, startSizeMax));
    p.rotation = Range(startRotation, std::max(startRotation, startRotationMax));
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

// Existing particles move before new ones are emitted, so a new particle is first seen at age 0 on
// its starting point.
void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0) return;
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so this step's gravity already affects the move.
        p.velocity.y -= gravity * dt;
        p.position = p.position + p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    // Particles from a direct Emit call age and move above even when the system is not playing;
    // only the emission clock needs playing_.
    if (!playing_) return;
    if (emitting_) {
        float before = time_ - startDelay;
        time_ += dt;
        float now = time_ - startDelay;
        if (now >= 0) {
            // Counts only the time after the delay. With startDelay 1, time_ 0.9 and dt 0.2,
            // before is -0.1 and now 0.1, so the rate is paid for 0.1 seconds.
            float span = now - std::max(before, 0.0f);
            emitCarry_ += rateOverTime * span;
            // Never more than the system can hold (and never a float too large for an int).
            emitCarry_ = std::clamp(emitCarry_, 0.0f, static_cast<float>(MAX_PARTICLES));
            // The fraction waits for later steps: a rate of 10 with steps of 0.05 owes 0.5 each
            // time, giving one particle every second step.
            int n = static_cast<int>(emitCarry_);
            emitCarry_ -= static_cast<float>(n);
            Emit(n);
            while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= now) Emit(bursts[nextBurst_++].count);
            if (now >= duration) {
                if (looping && duration > 0) {
                    // Subtracting keeps the overshoot, so loops do not drift: with duration 1 and
                    // no delay, 1.02 becomes 0.02. The delay stays counted in time_ and is not
                    // repeated.
                    time_ -= duration;
                    nextBurst_ = 0;
                } else {
                    emitting_ = false;
                }
            }
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Draw(DrawList& list) {
    if (particles_.empty()) return;
    Affine2D m = transform().localToWorld();
    const ScreenMapping screen = ScreenMappingFor(*gameObject());
    Color tint = sharedMaterial ? sharedMaterial->Tint() : Color::white();
    for (const Particle& p : particles_) {
        // Simulate has removed particles whose age reached their lifetime, so t stays below 1.
        float t = p.age / p.lifetime;
        float size = p.size * Lerp(1.0f, endSize, t);
        Color c = p.color * tint;
        c.a *= Lerp(1.0f, endAlpha, t);
        if (c.a <= 0 || size <= 0) continue;
        // Half the side length along the rotated axes. At rotation 0 and size 20, cs is 10 and sn
        // 0, giving corners (-10,-10), (-10,10), (10,10), (10,-10), the order a DrawCommand
        // expects.
        float cs = std::cos(p.rotation * DEG) * size * 0.5f, sn = std::sin(p.rotation * DEG) * size * 0.5f;
        Vector2 local[4] = {{-cs + sn, -sn - cs}, {-cs - sn, -sn + cs}, {cs - sn, sn + cs}, {cs + sn, sn - cs}};
        DrawCommand& cmd = list.Add();
        // The corner offset is added before the object's transform, so the object's scale and
        // rotation act on each quad as well as on its place.
        for (int i = 0; i < 4; ++i) cmd.corners[i] = screen.Apply(m.Apply(p.position + local[i]));
        cmd.color = c;
        if (sprite) {
            cmd.texture = sprite->texture;
            cmd.uv = SpriteUv(*sprite);
        }
    }
}

// A missing key or a value of the wrong type leaves the field as it was.
void ParticleSystem::LoadSettings(const nlohmann::json& s, const ObjectResolver& resolver) {
    LoadRendererSettings(s);
    auto num = [&](const char* key, float& out) {
        if (s.contains(key) && s[key].is_number()) out = s[key].get<float>();
    };
    auto flag = [&](const char* key, bool& out) {
        if (s.contains(key) && s[key].is_boolean()) out = s[key].get<bool>();
    };
    // A range setting is a number or [min, max].
    auto range = [&](const char* key, float& lo, float& hi) {
        if (!s.contains(key)) return;
        const auto& v = s[key];
        // Setting both ends removes the random spread; otherwise a size of 5 would still range up
        // to the old maximum.
        if (v.is_number()) lo = hi = v.get<float>();
        else if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
            lo = v[0].get<float>();
            hi = v[1].get<float>();
        }
    };
    num("duration", duration);
    flag("looping", looping);
    flag("playOnAwake", playOnAwake);
    num("startDelay", startDelay);
    range("startLifetime", startLifetime, startLifetimeMax);
    range("startSpeed", startSpeed, startSpeedMax);
    range("startSize", startSize, startSizeMax);
    range("startRotation", startRotation, startRotationMax);
    if (s.contains("startColor")) startColor = ColorFromJson(s["startColor"], startColor);
    num("gravity", gravity);
    // Counts are bounded so a template cannot ask for billions of particles.
    auto count = [](const nlohmann::json& v, int def) {
        if (!v.is_number_integer()) return def;
        // Clamped while still 64 bits wide, so 3000000000 becomes MAX_PARTICLES instead of
        // overflowing an int.
        long long n = v.get<long long>();
        return static_cast<int>(std::clamp<long long>(n, 0, MAX_PARTICLES));
    };
    if (s.contains("maxParticles")) maxParticles = count(s["maxParticles"], maxParticles);
    num("rateOverTime", rateOverTime);
    if (s.contains("bursts") && s["bursts"].is_array()) {
        // An array replaces the whole list, so an empty one removes all bursts.
        bursts.clear();
        for (auto& b : s["bursts"])
            if (b.is_object())
                bursts.push_back({b.contains("time") && b["time"].is_number() ? b["time"].get<float>() : 0.0f,
                                  b.contains("count") ? count(b["count"], 10) : 10});
        // Simulate stops at the first burst that is not yet due, so an unsorted list would hold
        // back earlier bursts placed behind it.
        std::sort(bursts.begin(), bursts.end(), [](const Burst& a, const Burst& b) { return a.time < b.time; });
    }
    // Out-of-range numbers take the nearest valid shape: 7 becomes Box.
    if (s.contains("shape") && s["shape"].is_number_integer()) shape = static_cast<Shape>(std::clamp(s["shape"].get<int>(), 0, 3));
    num("radius", radius);
    num("angle", angle);
    if (s.contains("boxSize")) boxSize = Vector2FromJson(s["boxSize"], boxSize);
    num("endAlpha", endAlpha);
    num("endSize", endSize);
    if (s.contains("sprite")) sprite = ResolveSprite(s["sprite"], resolver);
    if (s.contains("randomSeed") && s["randomSeed"].is_number_unsigned()) randomSeed = s["randomSeed"].get<uint32_t>();
}

}  // namespace engine
