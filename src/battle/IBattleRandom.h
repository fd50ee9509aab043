#pragma once
// The uniform random source the chart loader draws its lanes from. The engine's global generator has
// exactly this shape (an integer range with an exclusive upper bound, and a float in [0, 1)); tools and
// tests hand in a seeded generator so a chart can be reproduced.
#include <cstdint>
#include <random>

namespace game {

class IBattleRandom {
public:
    virtual ~IBattleRandom() = default;
    // A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    virtual int Range(int minInclusive, int maxExclusive) = 0;
    // A float in [0, 1).
    virtual float Value() = 0;
};

// Forwards to a generator with static Range/Value, such as the engine's global one:
// StaticRandomAdapter<engine::Random> lanes;  EventTrackConfigLoader loader(data, id, beat, lanes);
template <class R>
class StaticRandomAdapter final : public IBattleRandom {
public:
    int Range(int minInclusive, int maxExclusive) override { return R::Range(minInclusive, maxExclusive); }
    float Value() override { return R::Value(); }
};

// A Mersenne twister with a fixed seed. The mapping from the twister's words to a range is written out
// here instead of using the standard distributions, whose algorithms differ between libraries, so a
// seed gives the same chart everywhere.
class SeededBattleRandom final : public IBattleRandom {
public:
    explicit SeededBattleRandom(uint32_t seed) : engine_(seed) {}

    int Range(int minInclusive, int maxExclusive) override;
    float Value() override;

private:
    std::mt19937 engine_;
};

}  // namespace game
