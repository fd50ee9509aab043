#pragma once
// The one parameter a window is opened with: any value, or nothing. Each window class knows what
// it expects (a boxed int, an action, a record) and leaves itself unchanged for anything else.
#include <any>
#include <functional>
#include <string>

namespace game {

using UIParam = std::any;
// The action some windows take as their parameter.
using UIAction = std::function<void()>;

// The parameter as a log line shows it: empty for nothing, numbers and texts as they are, and the
// kind of value otherwise.
std::string UIParamText(const UIParam& param);

// Percentages as the windows show them ("#0%"): the fraction times 100 rounded to a whole number,
// halves away from zero, then "%". The float is read at its own seven significant digits first, so
// 0.005f (stored as 0.00499999...) shows 1% as it reads, not 0%.
std::string FormatPercent(float fraction);

}  // namespace game
