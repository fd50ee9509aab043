#pragma once
// Number-to-text conversions the windows rely on. The shown texts must match the phone build digit for
// digit, so rounding happens on the exact decimal value of the binary number: halves round away from
// zero when a fixed number of decimals is asked for, and plain ".#" style formats first keep seven
// significant digits of a 32-bit float.
#include <string>

namespace game::numfmt {

// A fixed number of decimals, like "F1": 1.25f gives "1.3".
std::string Fixed(double value, int decimals);

// Optional decimals, like "#0.##" (intDigit true) or "#" (intDigit false, so a zero writes nothing).
std::string CustomFloat(float value, int maxDecimals, bool intDigit);

// The shortest text that reads back as the same double, written without an exponent.
std::string ShortestPlain(double value);

// Rounds to a number of decimals by scaling, half to even, as the game's rounding helper did.
double RoundDigits(double value, int digits);

// An integer with at least two digits, like "00": -5 gives "-05".
std::string TwoDigits(long long value);

}  // namespace game::numfmt
