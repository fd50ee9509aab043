#include "app/ExtensionClass.h"

#include <cmath>
#include <stdexcept>

#include "app/NumberFormat.h"
#include "app/VexaUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace game {

const char* const ExtensionClass::integerSymbols[4] = {"K", "M", "B", "T"};
const char* const ExtensionClass::integerFormats[4] = {"{0:#}{1}", "{0:#0.#}{1}", "{0:#0.##}{1}", "{0:#0.###}{1}"};

namespace {

std::string Symbol(int index) {
    if (index < 4) return ExtensionClass::integerSymbols[index];
    std::string s;
    s += static_cast<char>('A' + (index - 4) / 26);
    s += static_cast<char>('A' + (index - 4) % 26);
    return s;
}

// Compares two magnitudes written as decimal digits without leading zeros.
bool LessThan(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

std::string Magnitude(long long v) {
    unsigned long long m = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    return std::to_string(m);
}

// The shared steps for every integer width: whole thousands are cut off while the value has seven or
// more digits, then the rest is divided as a 32-bit float.
std::string Reduce(std::string mag, bool negative, int digits) {
    if (digits < 0) digits = 0;
    if (digits > 3) digits = 3;
    int count = 0;
    while (mag.size() >= 7) {
        mag.resize(mag.size() - 3);
        ++count;
    }
    float v = static_cast<float>(std::stol(mag));
    while (v >= 1000.0f) {
        v /= 1000.0f;
        ++count;
    }
    if (negative) v = -v;
    // integerFormats[digits]: "#" for no decimals, "#0.#..." otherwise.
    return numfmt::CustomFloat(v, digits, digits > 0) + Symbol(count - 1);
}

std::string SymbolString(const std::string& text, const std::string& mag, bool negative, int digits,
                         long long minSymbolValue) {
    long long limit = std::min<long long>(minSymbolValue, 1000000);
    // A negative limit is below every magnitude, so only the 1000 rule applies then.
    if (limit > 0 && LessThan(mag, std::to_string(limit))) return text;
    if (LessThan(mag, "1000")) return text;
    return Reduce(mag, negative, digits);
}

}  // namespace

engine::Transform* ExtensionClass::FindAllChild(engine::Transform* root, std::string_view name) {
    if (root == nullptr) return nullptr;
    if (root->gameObject() != nullptr && root->gameObject()->name == name) return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (engine::Transform* found = FindAllChild(root->GetChild(i), name)) return found;
    return nullptr;
}

std::string ExtensionClass::ToSymbolString(int value, int digits, int minSymbolValue) {
    return ToSymbolString(static_cast<long long>(value), digits, static_cast<long long>(minSymbolValue));
}

std::string ExtensionClass::ToSymbolString(long long value, int digits, long long minSymbolValue) {
    return SymbolString(std::to_string(value), Magnitude(value), value < 0, digits, minSymbolValue);
}

std::string ExtensionClass::ToSymbolString(std::string_view bigValue, int digits, long long minSymbolValue) {
    std::string text(bigValue);
    bool negative = !bigValue.empty() && bigValue[0] == '-';
    std::string_view digitsPart = negative ? bigValue.substr(1) : bigValue;
    if (digitsPart.empty()) return text;
    for (char c : digitsPart)
        if (c < '0' || c > '9') return text;
    size_t nz = digitsPart.find_first_not_of('0');
    std::string mag = nz == std::string_view::npos ? "0" : std::string(digitsPart.substr(nz));
    if (mag == "0") negative = false;
    // The plain form is the canonical integer text, as the number type would print it.
    std::string canonical = (negative ? "-" : "") + mag;
    return SymbolString(canonical, mag, negative, digits, minSymbolValue);
}

std::string ExtensionClass::ExtractBracketStr(const std::string& content, const std::string& left,
                                              const std::string& right) {
    size_t l = left.empty() ? 0 : content.find(left);
    size_t r = right.empty() ? 0 : content.find(right);
    // "Just after left's first character": a UTF-8 character may span several bytes.
    size_t leftChar = 1;
    if (!left.empty()) {
        unsigned char c = static_cast<unsigned char>(left[0]);
        leftChar = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    }
    if (l == std::string::npos || r == std::string::npos || r < l + leftChar + 1) {
        throw std::runtime_error("括号数据提取失败:" + content + "," + left + "," + right);
    }
    return content.substr(l + leftChar, r - l - leftChar);
}

bool ExtensionClass::ApproximatelyEqual(float own, float other) { return std::fabs(own - other) <= 0.0001f; }

std::int64_t ExtensionClass::GetTimeStampInSecond() { return VexaUtil::GetTimeStamp(true); }

}  // namespace game
