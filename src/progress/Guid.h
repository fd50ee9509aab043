#pragma once
// The player's 128-bit identity. It is written in the 36-character form of 32 lowercase hexadecimal
// digits in groups 8-4-4-4-12, and read from that form, the 32 digits alone, or either inside braces
// or parentheses, in any letter case.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

class Guid {
public:
    Guid() = default;  // all zero
    explicit Guid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    static Guid NewGuid();  // random, version 4
    static std::optional<Guid> TryParse(std::string_view text);
    // Throws std::invalid_argument for a text that is not a GUID.
    static Guid Parse(std::string_view text);

    std::string ToString() const;
    bool IsEmpty() const { return *this == Guid(); }
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    friend bool operator==(const Guid&, const Guid&) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace game
