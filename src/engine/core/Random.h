#pragma once
#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace engine {

// The one global game generator. Seeded from --seed for reproducible runs, otherwise from
// std::random_device so lane layouts differ between launches. GUIDs and device ids never use it.
class Random {
public:
    static void InitState(uint32_t seed);
    static void InitFromDevice();
    static std::optional<uint32_t> seed();
    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1).
    static float Value();
    static std::mt19937& Generator();
};

// Random identifiers from the operating system's random source.
class Guid {
public:
    static std::string NewGuid();                 // "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"
    static bool IsGuid(const std::string& text);  // the 8-4-4-4-12 hexadecimal form
    static void OsRandomBytes(void* out, size_t n);
};

}  // namespace engine
