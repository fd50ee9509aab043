#include "ui/windows/UIParam.h"

#include <charconv>
#include <cmath>
#include <string>

namespace game {

std::string UIParamText(const UIParam& param) {
    if (!param.has_value()) return {};
    if (const int* i = std::any_cast<int>(&param)) return std::to_string(*i);
    if (const float* f = std::any_cast<float>(&param)) {
        // Like "%g", but never with the C locale's decimal mark.
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(*f), std::chars_format::general, 6);
        return std::string(buf, res.ptr);
    }
    if (const std::string* s = std::any_cast<std::string>(&param)) return *s;
    if (const char* const* c = std::any_cast<const char*>(&param)) return *c ? *c : "";
    if (std::any_cast<UIAction>(&param)) return "System.Action";
    return param.type().name();
}

namespace {
// The value written with `digits` significant digits and read back (to_chars and from_chars never use
// the C locale).
double ThroughDigits(double value, int digits) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    double back = 0;
    std::from_chars(buf, res.ptr, back);
    return back;
}
}  // namespace

std::string FormatPercent(float fraction) {
    double value = ThroughDigits(static_cast<double>(fraction), 7) * 100.0;
    // Rounded at the digits the value is written with, so 0.455 (45.5 after the product) goes up.
    value = ThroughDigits(value, 9);
    long long whole = std::llround(value);
    return std::to_string(whole) + "%";
}

}  // namespace game
