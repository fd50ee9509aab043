#include "app/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace game::numfmt {

namespace {

// value = 0.d1d2d3... × 10^scale, digits without trailing zeros ("" for zero).
struct Digits {
    bool negative = false;
    std::string digits;
    int scale = 0;
};

Digits Exact(double value) {
    Digits d;
    d.negative = std::signbit(value);
    if (value == 0 || !std::isfinite(value)) return d;
    // 800 significant digits hold the exact expansion of every double the game formats; where an
    // expansion is longer no half can sit at an earlier digit, so the rounding below stays right.
    // std::to_chars never looks at the C locale, so a comma-decimal locale cannot change the digits.
    char buf[900];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 800);
    std::string_view s(buf, static_cast<size_t>(res.ptr - buf));
    auto e = s.find('e');
    std::string mant;
    for (char c : s.substr(0, e))
        if (c != '.') mant += c;
    std::string_view expText = s.substr(e + 1);
    if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
    int exp = 0;
    std::from_chars(expText.data(), expText.data() + expText.size(), exp);
    while (!mant.empty() && mant.back() == '0') mant.pop_back();
    d.digits = mant;
    d.scale = exp + 1;
    return d;
}

// Keeps `pos` leading digits, rounding half up on the digit string.
void RoundAt(Digits& d, int pos) {
    if (pos < 0) {
        d.digits.clear();
        return;
    }
    if (static_cast<size_t>(pos) >= d.digits.size()) return;
    bool up = d.digits[pos] >= '5';
    d.digits.resize(pos);
    if (up) {
        int i = pos - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.scale += 1;
        } else {
            d.digits[i] += 1;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

char DigitAt(const Digits& d, int index) {
    return index >= 0 && static_cast<size_t>(index) < d.digits.size() ? d.digits[index] : '0';
}

std::string Write(const Digits& d, int minDecimals, int maxDecimals, bool intDigit, bool showNegativeZero) {
    std::string intPart;
    for (int i = 0; i < d.scale; ++i) intPart += DigitAt(d, i);
    if (intPart.empty() && intDigit) intPart = "0";
    std::string frac;
    for (int i = 0; i < maxDecimals; ++i) frac += DigitAt(d, d.scale + i);
    while (static_cast<int>(frac.size()) > minDecimals && !frac.empty() && frac.back() == '0') frac.pop_back();
    std::string out;
    bool zero = d.digits.empty();
    if (d.negative && (!zero || showNegativeZero)) out += '-';
    out += intPart;
    if (!frac.empty()) out += "." + frac;
    return out;
}

}  // namespace

std::string Fixed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    Digits d = Exact(value);
    RoundAt(d, d.scale + decimals);
    return Write(d, decimals, decimals, true, true);
}

std::string CustomFloat(float value, int maxDecimals, bool intDigit) {
    if (maxDecimals < 0) maxDecimals = 0;
    Digits d = Exact(static_cast<double>(value));
    RoundAt(d, 7);
    RoundAt(d, d.scale + maxDecimals);
    return Write(d, 0, maxDecimals, intDigit, true);
}

std::string ShortestPlain(double value) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

double RoundDigits(double value, int digits) {
    static const double power10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (digits < 0) digits = 0;
    if (digits > 15) digits = 15;
    // Past 1e16 every double is already a whole number.
    if (std::fabs(value) < 1e16) {
        double p = power10[digits];
        value *= p;
        value = std::nearbyint(value);
        value /= p;
    }
    return value;
}

std::string TwoDigits(long long value) {
    unsigned long long mag = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string s = std::to_string(mag);
    if (s.size() < 2) s.insert(s.begin(), 2 - s.size(), '0');
    return value < 0 ? "-" + s : s;
}

}  // namespace game::numfmt
