/*
 * Converts between a single tick count and calendar fields, and reads and writes dates as text.
 * FromParts checks the fields, turns the date into a day number and passes the ticks to the
 * constructor, whose range check also guards the Add methods. Year, Month, Day and ToString go the
 * other way through CivilFromDays. TryParse splits the text into tokens, reads date, time,
 * fraction and suffix in that order, and lets FromParts judge whether the date exists, turning its
 * exception into nullopt.
 */
#include "app/DateTime.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace game {

namespace {

// Days between 0001-01-01 and 1970-01-01 in the proleptic Gregorian calendar.
constexpr std::int64_t DAYS_TO_1970 = 719'162;

// Days since 1970-01-01 of a civil date (the well-known era-based algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so a leap day falls at its end; January and February belong
    // to the year before. For 1970-01-01 this gives y 1969, era 4, yoe 369, doy 306 and doe
    // 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    // Undoes DaysFromCivil. Day -719162 becomes 306 here, so era and yoe are 0, doy is 306 and mp
    // is 10, which gives day 1, month 1 and year 0 + 1.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // `month` indexes the table, so it must be 1 to 12; FromParts tests that before it calls.
    return month == 2 && leap ? 29 : days[month - 1];
}

// Splits a text into runs of digits and runs of letters; everything else separates them. The
// separators between the runs are kept so the shape of the text can be checked.
struct Token {
    bool digits;
    std::string text;
    char sepBefore;  // the last separator character before the token, or 0
};

std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> out;
    char sep = 0;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isdigit(c) || std::isalpha(c)) {
            bool dig = std::isdigit(c) != 0;
            size_t j = i;
            while (j < s.size() && (dig ? std::isdigit(static_cast<unsigned char>(s[j]))
                                        : std::isalpha(static_cast<unsigned char>(s[j]))))
                ++j;
            out.push_back({dig, std::string(s.substr(i, j - i)), sep});
            // Reset so that touching runs show no separator: in "20PM" the PM token gets 0.
            sep = 0;
            i = j;
        } else {
            sep = static_cast<char>(c);
            ++i;
        }
    }
    return out;
}

bool ToInt(const std::string& s, int& v, size_t maxLen) {
    // The length cap, at most 4 in the calls below, keeps stoi from overflowing.
    if (s.empty() || s.size() > maxLen) return false;
    v = std::stoi(s);
    return true;
}

std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

DateTime::DateTime(std::int64_t ticks) : ticks_(ticks) {
    if (ticks < 0 || ticks > MAX_TICKS) throw std::out_of_range("DateTime ticks out of range");
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw std::out_of_range("DateTime parts out of range");
    std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + DAYS_TO_1970;
    std::int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second;
    return DateTime(secs * TICKS_PER_SECOND + millisecond * 10'000LL);
}

DateTime DateTime::Now() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto sub = duration_cast<microseconds>(now.time_since_epoch()).count() % 1'000'000;
    // A time before 1970 can leave a negative remainder, which this moves into 0 to 999999.
    if (sub < 0) sub += 1'000'000;
    // A leap second may arrive as 60, which FromParts would refuse, so it is held at 59.
    DateTime base = FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              local.tm_sec > 59 ? 59 : local.tm_sec);
    return base.AddTicks(sub * 10);
}

DateTime DateTime::Today() { return Now().Date(); }

int DateTime::Year() const {
    int y, m, d;
    CivilFromDays(ticks_ / TICKS_PER_DAY - DAYS_TO_1970, y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    CivilFromDays(ticks_ / TICKS_PER_DAY - DAYS_TO_1970, y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    CivilFromDays(ticks_ / TICKS_PER_DAY - DAYS_TO_1970, y, m, d);
    return d;
}

std::string DateTime::ToString() const {
    int y, m, d;
    CivilFromDays(ticks_ / TICKS_PER_DAY - DAYS_TO_1970, y, m, d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, Hour(), Minute(), Second());
    std::string s = buf;
    std::int64_t frac = ticks_ % TICKS_PER_SECOND;
    if (frac != 0) {
        // Seven digits with leading zeros, so one tick prints as ".0000001" and half a second as
        // ".5000000".
        std::snprintf(buf, sizeof buf, ".%07lld", static_cast<long long>(frac));
        s += buf;
    }
    return s;
}

std::optional<DateTime> DateTime::TryParse(std::string_view text) {
    std::vector<Token> t = Tokenize(text);
    if (t.size() < 3) return std::nullopt;
    for (size_t i = 0; i < 3; ++i)
        if (!t[i].digits) return std::nullopt;
    int year, month, day;
    try {
        if (t[0].text.size() == 4) {  // year first
            if (!ToInt(t[0].text, year, 4) || !ToInt(t[1].text, month, 2) || !ToInt(t[2].text, day, 2))
                return std::nullopt;
        } else {
            // Dotted dates put the day first (day.month.year); slashed ones are month/day/year.
            bool dayFirst = t[1].sepBefore == '.';
            // The references let one check serve both orders: "5.3.2024" is 5 March, "5/3/2024" is
            // 3 May.
            int& first = dayFirst ? day : month;
            int& second = dayFirst ? month : day;
            if (!ToInt(t[0].text, first, 2) || !ToInt(t[1].text, second, 2) || t[2].text.size() != 4 ||
                !ToInt(t[2].text, year, 4))
                return std::nullopt;
        }
        size_t i = 3;
        int hms[3] = {0, 0, 0};
        int n = 0;
        // "T" between date and time is a letter token in this split.
        if (i < t.size() && !t[i].digits && Upper(t[i].text) == "T") ++i;
        while (i < t.size() && t[i].digits && n < 3) {
            // The first time part may follow any separator, later ones need a colon. "10:20.5"
            // stops here with n at 2, and the leftover 5 makes the parse fail at the end.
            if (n > 0 && t[i].sepBefore != ':') break;
            if (!ToInt(t[i].text, hms[n], 2)) return std::nullopt;
            ++n;
            ++i;
        }
        if (n == 1) return std::nullopt;  // an hour alone is not a time
        std::int64_t fraction = 0;
        if (n == 3 && i < t.size() && t[i].digits && t[i].sepBefore == '.') {
            std::string f = t[i].text.substr(0, 7);
            while (f.size() < 7) f += '0';
            // The padded text is a tick count: ".5" becomes 5000000. Digits past the seventh are
            // cut off, not rounded.
            fraction = std::stoll(f);
            ++i;
        }
        if (i < t.size() && !t[i].digits) {
            std::string word = Upper(t[i].text);
            if (word == "AM" || word == "PM") {
                // Also refuses AM or PM after a date with no time, since the hour is still 0.
                if (hms[0] < 1 || hms[0] > 12) return std::nullopt;
                // 12 % 12 is 0, so 12 AM becomes hour 0 and 12 PM becomes hour 12.
                hms[0] = hms[0] % 12 + (word == "PM" ? 12 : 0);
                ++i;
            } else if (word == "Z" && i + 1 == t.size()) {
                // A closing Z is accepted without shifting the time.
                ++i;
            }
        }
        // Any token not consumed by now makes the whole text invalid.
        if (i != t.size()) return std::nullopt;
        return FromParts(year, month, day, hms[0], hms[1], hms[2]).AddTicks(fraction);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

}  // namespace game
