/*
 * Makes, reads and writes 16-byte identities; parsing and printing both take the high hexadecimal
 * digit of a byte first, so a printed value reads back as the same bytes.
 */
#include "progress/Guid.h"

#include <stdexcept>

#include "engine/core/Random.h"

namespace game {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Guid Guid::NewGuid() {
    std::array<std::uint8_t, 16> b{};
    engine::Guid::OsRandomBytes(b.data(), b.size());
    // The high half of byte 6 holds the version, 4: 0xAB becomes 0x4B. The top two bits of byte 8
    // hold the variant, binary 10: 0xFF becomes 0xBF.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    return Guid(b);
}

std::optional<Guid> Guid::TryParse(std::string_view text) {
    if (text.size() >= 2 && ((text.front() == '{' && text.back() == '}') || (text.front() == '(' && text.back() == ')')))
        text = text.substr(1, text.size() - 2);
    // Both lengths leave exactly 32 digits, 36 less four dashes or 32 alone, so digit / 2 stays
    // within the 16 bytes.
    bool dashed = text.size() == 36;
    if (!dashed && text.size() != 32) return std::nullopt;
    std::array<std::uint8_t, 16> b{};
    size_t digit = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (dashed && (i == 8 || i == 13 || i == 18 || i == 23)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        int v = HexValue(text[i]);
        if (v < 0) return std::nullopt;
        // For "7f" the first digit gives 0x70 and the second adds 0x0F.
        b[digit / 2] = static_cast<std::uint8_t>(b[digit / 2] | (digit % 2 == 0 ? v << 4 : v));
        ++digit;
    }
    return Guid(b);
}

Guid Guid::Parse(std::string_view text) {
    auto g = TryParse(text);
    if (!g) throw std::invalid_argument("not a GUID: " + std::string(text));
    return *g;
}

std::string Guid::ToString() const {
    static const char* hex = "0123456789abcdef";
    std::string s;
    s.reserve(36);
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        s += hex[bytes_[i] >> 4];
        s += hex[bytes_[i] & 0x0F];
    }
    return s;
}

}  // namespace game
