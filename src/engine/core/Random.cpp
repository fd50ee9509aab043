/*
 * Supplies two separate kinds of randomness: a shared Mersenne Twister that can be seeded to
 * repeat a run, and operating-system bytes for identifiers, which the seed does not affect. Every
 * draw, including those made through Generator(), advances the same sequence, so the order of
 * calls matters for a repeatable run.
 */
#include "engine/core/Random.h"

#include <sys/random.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace engine {
namespace {
struct RandomState {
    std::mt19937 gen{std::random_device{}()};
    std::optional<uint32_t> seed;
};
RandomState& S() {
    static RandomState s;
    return s;
}
}  // namespace

void Random::InitState(uint32_t seed) {
    S().gen.seed(seed);
    // Remembered so seed() can report it; InitFromDevice clears it again.
    S().seed = seed;
}
void Random::InitFromDevice() {
    S().gen.seed(std::random_device{}());
    S().seed.reset();
}
std::optional<uint32_t> Random::seed() { return S().seed; }

// Range(0, 3) yields 0, 1 or 2. An empty or reversed range returns the minimum without drawing, so
// the sequence does not advance.
int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(S().gen);
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // The top 24 bits give 0 to 16777215, and dividing by that largest value lets the maximum
    // itself come up.
    return minInclusive + (maxInclusive - minInclusive) * (static_cast<float>(S().gen() >> 8) / 16777215.0f);
}

// Divides by one more than the largest 24-bit value, so the result stays below 1.
float Random::Value() { return static_cast<float>(S().gen() >> 8) / 16777216.0f; }

std::mt19937& Random::Generator() { return S().gen; }

void Guid::OsRandomBytes(void* out, size_t n) {
    auto* p = static_cast<unsigned char*>(out);
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked, so the loop goes on from where it stopped.
    while (got < n) {
        ssize_t r = getrandom(p + got, n - got, 0);
        // On failure the file supplies only the bytes still needed.
        if (r <= 0) {
            std::ifstream urandom("/dev/urandom", std::ios::binary);
            if (!urandom.read(reinterpret_cast<char*>(p + got), static_cast<std::streamsize>(n - got)))
                throw std::runtime_error("no operating-system random source");
            return;
        }
        got += static_cast<size_t>(r);
    }
}

std::string Guid::NewGuid() {
    unsigned char b[16];
    OsRandomBytes(b, sizeof b);
    // Replaces the high four bits and keeps the low ones: 0xAB becomes 0x4B.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 hex digits, four dashes and the closing null.
    char out[37];
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

// Checks the layout only: either letter case and any version digit pass.
bool Guid::IsGuid(const std::string& t) {
    if (t.size() != 36) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? t[i] != '-' : !std::isxdigit(static_cast<unsigned char>(t[i]))) return false;
    }
    return true;
}

}  // namespace engine
