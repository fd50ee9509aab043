// VexaUtil: time stamps, text checks, formatting and the screen's design size.
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include "app/NumberFormat.h"
#include "app/VexaUtil.h"
#include "engine/system/Device.h"

namespace game {

namespace {

// Both ends are inclusive: InRanges rejects only code points below first or above last.
struct CodeRange {
    char32_t first, last;
};
#include "app/UnicodeClasses.inc"

// Binary search over the half-open span [lo, hi), so the table must be in ascending order without
// overlaps.
template <size_t N>
bool InRanges(const CodeRange (&ranges)[N], char32_t cp) {
    size_t lo = 0, hi = N;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (cp < ranges[mid].first) hi = mid;
        else if (cp > ranges[mid].last) lo = mid + 1;
        else return true;
    }
    return false;
}

// Decodes one UTF-8 sequence; false for a malformed one. Characters beyond the Basic Multilingual
// Plane are reported as such so callers can treat them as the two code units the phone runtime saw.
bool NextCodePoint(std::string_view s, size_t& i, char32_t& cp) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length; a stray continuation byte gives 0 and fails, as
    // does a sequence cut off by the end of the text.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc >> 6) != 0x2) return false;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        cp = (cp << 6) | (cc & 0x3F);
    }
    // The index moves only after a whole sequence has decoded, so a failure leaves it on the lead
    // byte.
    i += len;
    return true;
}

template <size_t N>
bool AllIn(std::string_view s, const CodeRange (&ranges)[N]) {
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp;
        if (!NextCodePoint(s, i, cp) || cp > 0xFFFF || !InRanges(ranges, cp)) return false;
    }
    // An empty text passes, unlike in IsWordText.
    return true;
}

bool IsWordText(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// The local form of 1970-01-01 00:00 UTC. Stamps are converted with the offset in force at that
// instant, so converting there and back always gives the same value.
DateTime LocalEpoch() {
    std::time_t zero = 0;
    std::tm local{};
    localtime_r(&zero, &local);
    // tm_gmtoff is seconds east of UTC, so at UTC+8 this gives 08:00 on 1 January 1970.
    return DateTime::FromParts(1970, 1, 1).AddSeconds(local.tm_gmtoff);
}

}  // namespace

std::int64_t VexaUtil::GetTimeStamp(bool inSec) {
    using namespace std::chrono;
    long long us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    long long unit = inSec ? 1'000'000 : 1'000;
    // In milliseconds, 1500 µs gives q = 1, r = 500: a tie on an odd q, so 2. 2500 µs ties on an
    // even q and stays 2.
    long long q = us / unit, r = us % unit;
    // Nearest whole unit, a half going to the even neighbour.
    if (r * 2 > unit || (r * 2 == unit && (q % 2) != 0)) ++q;
    return q;
}

DateTime VexaUtil::Timestamp2DateTime(std::int64_t timestamp) {
    DateTime epoch = LocalEpoch();
    // The limits are divided down to seconds instead of multiplying the stamp up, so a huge stamp
    // cannot overflow the check itself.
    if (timestamp > (DateTime::MAX_TICKS - epoch.Ticks()) / DateTime::TICKS_PER_SECOND ||
        timestamp < -epoch.Ticks() / DateTime::TICKS_PER_SECOND)
        throw std::out_of_range("time stamp out of the date range");
    return epoch.AddSeconds(timestamp);
}

std::int64_t VexaUtil::DateTime2Timestamp(const DateTime& t) {
    // Integer division drops any fraction of a second.
    return (t.Ticks() - LocalEpoch().Ticks()) / DateTime::TICKS_PER_SECOND;
}

std::int64_t VexaUtil::JsonData2Timestamp(const Json& data) {
    if (data.is_number_integer()) {
        if (data.is_number_unsigned()) {
            auto u = data.get<std::uint64_t>();
            // Values too large for the signed result give 0, the same answer as for anything that
            // is not an integer.
            return u > static_cast<std::uint64_t>(INT64_MAX) ? 0 : static_cast<std::int64_t>(u);
        }
        return data.get<std::int64_t>();
    }
    return 0;
}

DateTime VexaUtil::JsonData2DateTime(const Json& data) { return Timestamp2DateTime(JsonData2Timestamp(data)); }

int VexaUtil::GetDays(std::int64_t timestamp) { return static_cast<int>(timestamp / 86400); }

int VexaUtil::IsSameDay(std::int64_t tsA, std::int64_t tsB) {
    // Zero means the same UTC day, otherwise the signed difference in days. Each stamp is divided
    // first, so 86399 and 86400 give -1 though only a second apart.
    return static_cast<int>(tsA / 86400 - tsB / 86400);
}

bool VexaUtil::IsNumAndEnCh(std::string_view input) { return IsWordText(input); }
bool VexaUtil::IsNumAndEnCh_(std::string_view input) { return IsWordText(input); }
bool VexaUtil::StringIsAllNumber(std::string_view str) { return AllIn(str, DIGIT_RANGES); }
bool VexaUtil::StringIsAllLetter(std::string_view str) { return AllIn(str, LETTER_RANGES); }

std::string VexaUtil::GetPercentStr(float num, int demical) {
    // Multiplied as a float before widening, so the float's own rounding carries into the text.
    // With 0 decimals 0.125 becomes 12.5 and, half to even, "12%".
    float scaled = num * 100.0f;
    return numfmt::ShortestPlain(numfmt::RoundDigits(static_cast<double>(scaled), demical)) + "%";
}

std::string VexaUtil::GetPercentStr(double num, int demical) {
    return numfmt::ShortestPlain(numfmt::RoundDigits(num * 100.0, demical)) + "%";
}

std::string VexaUtil::GetTimeStr(int time) {
    // Minutes lead until a full hour: 3599 gives "59:59", 3661 gives "01:01:01".
    if (time < 3600) return numfmt::TwoDigits(time / 60) + ":" + numfmt::TwoDigits(time % 60);
    return numfmt::TwoDigits(time / 3600) + ":" + numfmt::TwoDigits(time % 3600 / 60) + ":" +
           numfmt::TwoDigits(time % 60);
}

std::string VexaUtil::GetGoldStr(int gold) {
    // Larger unit first; 1250 falls through to 1.25 thousands and prints "1.3K". Amounts below
    // 1000, negatives included, are written in full.
    float millions = static_cast<float>(gold) / 1000000.0f;
    if (millions >= 1.0f) return numfmt::Fixed(millions, 1) + "M";
    float thousands = static_cast<float>(gold) / 1000.0f;
    if (thousands >= 1.0f) return numfmt::Fixed(thousands, 1) + "K";
    return std::to_string(gold);
}

// Truncation gives the remainder the sign of x: -7 and 3 give -1.
double VexaUtil::Fmode(double x, double y) { return x - std::trunc(x / y) * y; }

float VexaUtil::GetDesignAdaptWidth() { return 720.0f; }

}  // namespace game

namespace game {

float VexaUtil::GetDesignAdaptHeight() {
    // Cast before dividing, since an integer quotient would lose the fraction. A 1080 by 1920
    // screen has aspect 0.5625, giving 1280 for the fixed width of 720.
    float aspect = static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
    return 720.0f / aspect;
}

DeviceInfo VexaUtil::GetDeviceInfo() {
    DeviceInfo info;
    info.device_model = engine::Device::deviceModel();
    info.device_name = engine::Device::deviceName();
    info.device_type = engine::Device::deviceType();
    info.device_uniqueidentifier = engine::Device::uniqueIdentifier();
    info.operating_system = engine::Device::operatingSystem();
    return info;
}

}  // namespace game
