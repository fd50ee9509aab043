#pragma once
// A wall-clock date and time with 100-nanosecond ticks counted from 0001-01-01 00:00:00, the range the
// save's dates use (the minimum value is the start of year 1). It carries no time zone: the game keeps
// local dates (a player's creation day) and converts stamps through VexaUtil.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

class DateTime {
public:
    static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
    static constexpr std::int64_t TICKS_PER_DAY = 86'400LL * TICKS_PER_SECOND;
    // Ticks of 9999-12-31 23:59:59.9999999, the last representable instant.
    static constexpr std::int64_t MAX_TICKS = 3'652'059LL * TICKS_PER_DAY - 1;

    DateTime() = default;  // the minimum value
    explicit DateTime(std::int64_t ticks);  // throws std::out_of_range outside 0..MAX_TICKS

    // Throws std::out_of_range for a date or time that does not exist.
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int millisecond = 0);
    static DateTime MinValue() { return DateTime(); }
    static DateTime Now();    // local wall clock
    static DateTime Today();  // local date at 00:00

    std::int64_t Ticks() const { return ticks_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks_ / (3600 * TICKS_PER_SECOND) % 24); }
    int Minute() const { return static_cast<int>(ticks_ / (60 * TICKS_PER_SECOND) % 60); }
    int Second() const { return static_cast<int>(ticks_ / TICKS_PER_SECOND % 60); }
    int Millisecond() const { return static_cast<int>(ticks_ / 10'000 % 1000); }
    DateTime Date() const { return DateTime(ticks_ - ticks_ % TICKS_PER_DAY); }

    DateTime AddTicks(std::int64_t ticks) const { return DateTime(ticks_ + ticks); }
    DateTime AddSeconds(std::int64_t seconds) const { return AddTicks(seconds * TICKS_PER_SECOND); }
    DateTime AddDays(std::int64_t days) const { return AddTicks(days * TICKS_PER_DAY); }

    // One fixed, locale-independent form: "yyyy-MM-dd HH:mm:ss", followed by ".fffffff" only when the
    // value has a fraction of a second, so Parse gives back exactly what ToString wrote.
    std::string ToString() const;

    // Lenient reading: the form above (with "T" or a blank between date and time), dates written year
    // first with "-", "/" or ".", month/day/year with an optional AM/PM, and day.month.year; the time
    // part may be missing (00:00) or lack seconds.
    static std::optional<DateTime> TryParse(std::string_view text);

    friend auto operator<=>(const DateTime&, const DateTime&) = default;

private:
    std::int64_t ticks_ = 0;
};

}  // namespace game
