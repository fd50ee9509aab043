/*
 * Turns a window parameter into display text by testing the types it may hold, and formats a
 * fraction as a whole percentage.
 */
#include "ui/UIParam.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace game {

std::string UIParamText(const UIParam& param) {
    if (!param.has_value()) return {};
    // any_cast matches the exact type without converting, so a double, for example, falls through
    // to the type name at the end.
    if (const int* i = std::any_cast<int>(&param)) return std::to_string(*i);
    if (const float* f = std::any_cast<float>(&param)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(*f));
        return buf;
    }
    if (const std::string* s = std::any_cast<std::string>(&param)) return *s;
    if (const char* const* c = std::any_cast<const char*>(&param)) return *c ? *c : "";
    if (std::any_cast<UIAction>(&param)) return "System.Action";
    return param.type().name();
}

std::string FormatPercent(float fraction) {
    char buf[32];
    // Seven significant digits drop the noise of widening a float, so 0.455f is read back as 0.455
    // and ends as "46%".
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(fraction));
    double value = std::strtod(buf, nullptr) * 100.0;
    // Rounded at the digits the value is written with, so 0.455 (45.5 after the product) goes up.
    std::snprintf(buf, sizeof buf, "%.9g", value);
    value = std::strtod(buf, nullptr);
    long long whole = std::llround(value);
    return std::to_string(whole) + "%";
}

}  // namespace game
