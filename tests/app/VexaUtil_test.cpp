/*
 * Tests a set of static helpers for encryption, JSON files, folders, time, text checks and
 * formatting, together with the DateTime type they use. File tests work in a temporary folder that
 * removes itself and read log output through a capture object, because the loaders report failure
 * by an empty result plus error lines. The encryption key, the streaming assets path, the settings
 * path and the TZ variable are shared by the whole process, so a test that changes one sets it
 * again before it ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/VexaUtil.h"
#include "engine/core/Log.h"
#include "engine/sdk/AndroidSettings.h"

namespace {

namespace fs = std::filesystem;
using game::DateTime;
using game::VexaUtil;
using Json = VexaUtil::Json;

// Owns a fresh folder for one test and deletes it with its contents when the test leaves scope,
// including after a failed ASSERT.
class TempDir {
public:
    TempDir() {
        // The clock reading makes the name differ from one test or run to the next, so old files
        // cannot influence a result.
        path = fs::temp_directory_path() /
               ("vexautil_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters in a destructor.
        fs::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
    fs::path path;
};

std::string ReadAll(const std::string& p) {
    // Binary mode keeps the byte order mark and line ends exactly as stored, since tests compare
    // raw bytes.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const std::string& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

TEST(VexaUtilCrypto, MatchesAesCbcPkcs7WithKeyAsIv) {
    // Cipher texts made independently with the command-line AES tool (key bytes used as the IV).
    const std::string key = VexaUtil::DEFAULT_ENCODE_KEY;
    // The text is 20 bytes in UTF-8, so padding brings it to two blocks, 32 bytes, which Base64
    // writes as 44 characters.
    EXPECT_EQ(VexaUtil::AESEncrypt("{\"a\":1,\"t\":\"中文\"}", key), "du1XA6f9lZl0+UFJET9r0AfcWwQu8vZwa8ZuDFqhkls=");
    // PKCS7 adds padding even to empty input: one full block of 16 bytes, 24 characters in Base64.
    EXPECT_EQ(VexaUtil::AESEncrypt("", key), "QdaJI2bAJTb7LqZCia/Cpg==");
    EXPECT_EQ(VexaUtil::AESDecrypt("du1XA6f9lZl0+UFJET9r0AfcWwQu8vZwa8ZuDFqhkls=", key), "{\"a\":1,\"t\":\"中文\"}");
    // Exactly 16 bytes of text gain a whole extra block of padding, which decryption must strip
    // again.
    EXPECT_EQ(VexaUtil::AESDecrypt(VexaUtil::AESEncrypt("0123456789abcdef", key), key), "0123456789abcdef");
}

TEST(VexaUtilCrypto, FailuresReachTheCaller) {
    const std::string key = VexaUtil::DEFAULT_ENCODE_KEY;
    std::string enc = VexaUtil::AESEncrypt("some longer text to encrypt", key);
    EXPECT_THROW(VexaUtil::AESDecrypt(enc, "0000000000000000"), std::runtime_error);  // wrong key: padding
    EXPECT_THROW(VexaUtil::AESDecrypt("not base64!", key), std::runtime_error);
    // The four characters decode to 3 bytes, and CBC needs a multiple of 16.
    EXPECT_THROW(VexaUtil::AESDecrypt("QdaJ", key), std::runtime_error);  // valid Base64, not a block
    EXPECT_THROW(VexaUtil::AESEncrypt("x", "short"), std::runtime_error);
}

TEST(VexaUtilJsonFile, MissingAndInvalidFilesLogAndGiveNone) {
    TempDir dir;
    engine::LogCapture cap;
    std::string missing = dir.File("none.json");
    EXPECT_FALSE(VexaUtil::LoadJsonFromFile(missing, false).has_value());
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "Json File Not found!!  Path: " + missing));

    std::string bad = dir.File("bad.json");
    WriteAll(bad, "{\"a\": ");
    // Cleared so that the count below covers this file alone. A file that fails to parse logs two
    // errors, one of them naming the path.
    cap.Clear();
    EXPECT_FALSE(VexaUtil::LoadJsonFromFile(bad, false).has_value());
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "Json Error: " + bad));
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 2u);

    // Encrypted reading of a plain file fails the same way.
    WriteAll(bad, "{\"a\":1}");
    cap.Clear();
    EXPECT_FALSE(VexaUtil::LoadJsonFromFile(bad, true).has_value());
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 2u);
}

// Key order is part of the check: "z" was inserted before "a" and must be written first, so the
// JSON type has to keep insertion order. The three leading bytes are the UTF-8 byte order mark,
// which loading must skip before parsing.
TEST(VexaUtilJsonFile, SaveWritesMarkAndCompactTextAndReadsBack) {
    TempDir dir;
    std::string p = dir.File("a.json");
    Json j = {{"z", 1}, {"a", "中"}, {"m", {1, 2}}};
    ASSERT_TRUE(VexaUtil::SaveJsonToFile(j, p, false));
    EXPECT_EQ(ReadAll(p), "\xEF\xBB\xBF{\"z\":1,\"a\":\"中\",\"m\":[1,2]}");
    auto back = VexaUtil::LoadJsonFromFile(p, false);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, j);

    // Without the mark the file reads as well.
    WriteAll(p, "{\"k\":2}");
    EXPECT_EQ(VexaUtil::LoadJsonFromFile(p, false)->at("k"), 2);
}

TEST(VexaUtilJsonFile, EncryptedFilesUseTheConfiguredKey) {
    TempDir dir;
    std::string p = dir.File("e.json");
    Json j = {{"gold", 15}};
    VexaUtil::SetEncodeKey("AAAABBBBCCCCDDDD");
    ASSERT_TRUE(VexaUtil::SaveJsonToFile(j, p, true));
    std::string raw = ReadAll(p);
    // The mark is written in front of encrypted files too, so the cipher text starts at byte 3.
    EXPECT_EQ(raw.substr(3), VexaUtil::AESEncrypt(j.dump(), "AAAABBBBCCCCDDDD"));
    EXPECT_EQ(*VexaUtil::LoadJsonFromFile(p, true), j);
    // Puts the shared key back for later tests, and also serves as the wrong key for the read
    // below.
    VexaUtil::SetEncodeKey(VexaUtil::DEFAULT_ENCODE_KEY);
    engine::LogCapture cap;
    EXPECT_FALSE(VexaUtil::LoadJsonFromFile(p, true).has_value());  // another key cannot read it
}

// The key is a deployment setting: the environment first, then settings.json, then the default; the
// shipped settings carry the default.
TEST(VexaUtilJsonFile, EncodeKeyComesFromTheEnvironmentOrTheSettings) {
    TempDir dir;
    const std::string settings = dir.File("settings.json");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read.
    std::ofstream(settings) << R"({"ENCODE_KEY": "SettingsKey12345"})";
    engine::AndroidSettings::SetPathForTests(settings);
    ::unsetenv("TILES_ENCODE_KEY");
    // The key is held between calls, so each change of source here is followed by a reload.
    VexaUtil::ReloadEncodeKey();
    EXPECT_EQ(VexaUtil::GetEncodeKey(), "SettingsKey12345");
    ::setenv("TILES_ENCODE_KEY", "EnvironmentKey16", 1);
    VexaUtil::ReloadEncodeKey();
    EXPECT_EQ(VexaUtil::GetEncodeKey(), "EnvironmentKey16");
    {
        ::setenv("TILES_ENCODE_KEY", "short", 1);
        engine::LogCapture cap;
        VexaUtil::ReloadEncodeKey();
        // The settings file still offers a valid key at this point, yet a rejected environment
        // value leads directly to the default.
        EXPECT_EQ(VexaUtil::GetEncodeKey(), VexaUtil::DEFAULT_ENCODE_KEY);
        EXPECT_TRUE(cap.ContainsSubstring("ENCODE_KEY must be 16"));
    }
    ::unsetenv("TILES_ENCODE_KEY");
    // Switches from the temporary settings file to the one in the source tree, to check that it
    // carries the default key.
    engine::AndroidSettings::SetPathForTests(TILES_SOURCE_DIR "/content/StreamingAssets/settings.json");
    VexaUtil::ReloadEncodeKey();
    EXPECT_EQ(VexaUtil::GetEncodeKey(), VexaUtil::DEFAULT_ENCODE_KEY);
    EXPECT_EQ(engine::AndroidSettings::GetString("ENCODE_KEY"), VexaUtil::DEFAULT_ENCODE_KEY);
    engine::AndroidSettings::SetPathForTests("");
    VexaUtil::SetEncodeKey(VexaUtil::DEFAULT_ENCODE_KEY);
}

TEST(VexaUtilJsonFile, SaveOfNoDataWritesNothing) {
    TempDir dir;
    std::string p = dir.File("n.json");
    EXPECT_FALSE(VexaUtil::SaveJsonToFile(std::nullopt, p, false));
    // JSON null counts as no data, just like an empty optional, and no file is created.
    EXPECT_FALSE(VexaUtil::SaveJsonToFile(Json(nullptr), p, false));
    EXPECT_FALSE(fs::exists(p));
    // An empty object is data, so a write is attempted; it throws because missing parent folders
    // are not created.
    EXPECT_THROW(VexaUtil::SaveJsonToFile(Json::object(), dir.File("no/such/dir/x.json"), false), std::runtime_error);
}

TEST(VexaUtilStreaming, JoinsLinesAndLogsWhatCannotBeRead) {
    TempDir dir;
    VexaUtil::SetStreamingAssetsPath(dir.path.string());
    // Mixes the three line endings, CRLF, LF and a lone CR. All are removed when the lines are
    // joined, while the byte order mark stays in the raw text and is skipped by the JSON loader.
    WriteAll(dir.File("v.json"), "\xEF\xBB\xBF{\"a\":\r\n1,\n\"b\":\r\"x\"}\n");
    EXPECT_EQ(VexaUtil::ReadStreamingAssetsFile("v.json"), "\xEF\xBB\xBF{\"a\":1,\"b\":\"x\"}");
    auto j = VexaUtil::LoadJsonFromFileWithStreamingAssets("v.json", false);
    ASSERT_TRUE(j.has_value());
    EXPECT_EQ(j->at("b"), "x");

    engine::LogCapture cap;
    EXPECT_FALSE(VexaUtil::LoadJsonFromFileWithStreamingAssets("missing.json", false).has_value());
    // The log carries the name as passed in, not the full path.
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "Json File Not found!!  Path: missing.json"));
    WriteAll(dir.File("bad.json"), "{{");
    EXPECT_FALSE(VexaUtil::LoadJsonFromFileWithStreamingAssets("bad.json", false).has_value());
    // A file that exists but does not parse is logged with this same message.
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "Json File Not found!!  Path: bad.json"));

    // A path inside an archive cannot be opened as an ordinary file, so the read gives an empty
    // string.
    VexaUtil::SetStreamingAssetsPath("jar:file:///base.apk!/assets");
    EXPECT_EQ(VexaUtil::ReadStreamingAssetsFile("v.json"), "");
    VexaUtil::SetStreamingAssetsPath("");
}

TEST(VexaUtilFolders, CreateAndDeleteNestedFolders) {
    TempDir dir;
    std::string d = dir.File("a/b/c");
    // Creates the missing parents a and a/b as well.
    VexaUtil::CreateDirectory(d);
    EXPECT_TRUE(fs::is_directory(d));
    WriteAll(dir.File("a/b/c/f.txt"), "x");
    WriteAll(dir.File("a/g.txt"), "y");
    // Deletes the whole tree, with files at two different depths.
    VexaUtil::DeleteDirectory(dir.File("a"));
    EXPECT_FALSE(fs::exists(dir.File("a")));
    VexaUtil::DeleteDirectory(dir.File("a"));  // absent: nothing happens
}

// Sets the process time zone for one scope and restores the earlier state afterwards. It remembers
// whether TZ existed at all, because an unset variable and an empty one can mean different zones.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        // Copied, because the pointer from getenv may stop being valid once setenv changes the
        // variable.
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        // Makes the C library take up the new TZ value.
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

TEST(VexaUtilTime, StampsAndDatesUseTheLocalEpoch) {
    ScopedTimeZone tz("CST-8");  // eight hours east of UTC, no daylight saving
    // Stamps count seconds from the UTC epoch while dates are local, so 0 is 08:00 in this zone.
    // POSIX zone strings reverse the usual sign, which is why "-8" lies east.
    EXPECT_EQ(VexaUtil::Timestamp2DateTime(0), DateTime::FromParts(1970, 1, 1, 8));
    EXPECT_EQ(VexaUtil::Timestamp2DateTime(86400 + 61), DateTime::FromParts(1970, 1, 2, 8, 1, 1));
    // 12:30:15 local is 04:30:15 UTC, and the stamp counts up to that moment.
    EXPECT_EQ(VexaUtil::DateTime2Timestamp(DateTime::FromParts(2020, 5, 17, 12, 30, 15)), 1589689815);
    // Truncated toward zero: half a second after the epoch is 0, half a second before it is 0 too.
    EXPECT_EQ(VexaUtil::DateTime2Timestamp(DateTime::FromParts(1970, 1, 1, 8, 0, 0, 500)), 0);
    EXPECT_EQ(VexaUtil::DateTime2Timestamp(DateTime::FromParts(1970, 1, 1, 7, 59, 59, 500)), 0);
    EXPECT_EQ(VexaUtil::JsonData2DateTime(Json(3600)), DateTime::FromParts(1970, 1, 1, 9));
    // This many seconds is over 12,000 years, which leads past year 9999.
    EXPECT_THROW(VexaUtil::Timestamp2DateTime(400000000000LL), std::out_of_range);
}

TEST(VexaUtilTime, NowAndDayArithmetic) {
    long long now = static_cast<long long>(std::time(nullptr));
    // Two seconds of tolerance cover the time between the clock reads. The flag selects seconds
    // when true and milliseconds when false, hence the division in the next check.
    EXPECT_NEAR(static_cast<double>(VexaUtil::GetTimeStamp(true)), static_cast<double>(now), 2.0);
    EXPECT_NEAR(static_cast<double>(VexaUtil::GetTimeStamp(false)) / 1000.0, static_cast<double>(now), 2.0);

    EXPECT_EQ(VexaUtil::GetDays(86399), 0);
    EXPECT_EQ(VexaUtil::GetDays(86400 * 3 + 5), 3);
    // The result is a difference in day numbers, not a truth value: 0 means the same day, day 12
    // against day 10 gives 2, and day 9 against day 10 gives -1.
    EXPECT_EQ(VexaUtil::IsSameDay(86400 * 10 + 1, 86400 * 10 + 86399), 0);
    EXPECT_EQ(VexaUtil::IsSameDay(86400 * 12, 86400 * 10 + 86399), 2);
    EXPECT_EQ(VexaUtil::IsSameDay(86400 * 9, 86400 * 10), -1);

    EXPECT_EQ(VexaUtil::JsonData2Timestamp(Json(1700000000123LL)), 1700000000123LL);
    EXPECT_EQ(VexaUtil::JsonData2Timestamp(Json(-5)), -5);
    // Values that are not JSON integers give 0 without an exception, even the numeric string "12"
    // and the fraction 1.5.
    EXPECT_EQ(VexaUtil::JsonData2Timestamp(Json("12")), 0);
    EXPECT_EQ(VexaUtil::JsonData2Timestamp(Json(1.5)), 0);
    EXPECT_EQ(VexaUtil::JsonData2Timestamp(Json(true)), 0);
    EXPECT_EQ(VexaUtil::JsonData2Timestamp(Json(nullptr)), 0);
}

TEST(VexaUtilText, Checks) {
    struct Case {
        const char* text;
        bool word, number, letter;
    };
    // Empty text passes the number and letter checks, having no character to fail on, but the word
    // check needs at least one. The word check takes ASCII letters, digits and underscore, while
    // the other two follow Unicode, so Chinese text is all letters yet not a word. "abc\n" guards
    // against a pattern whose end anchor also matches before a final newline.
    const Case cases[] = {
        {"", false, true, true},
        {"abc_123", true, false, false},
        {"ABC", true, false, true},
        {"123", true, true, false},
        {"a b", false, false, false},
        {"abc\n", false, false, false},
        {"中文", false, false, true},
        {"١٢٣", false, true, false},        // Arabic-Indic digits
        {"\xF0\x9D\x90\x80", false, false, false},  // a letter beyond the BMP: two code units, neither a letter
        {"\xFF", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VexaUtil::IsNumAndEnCh(c.text), c.word);
        // Both variants are held to the same column, so they must agree on each case.
        EXPECT_EQ(VexaUtil::IsNumAndEnCh_(c.text), c.word);
        EXPECT_EQ(VexaUtil::StringIsAllNumber(c.text), c.number);
        EXPECT_EQ(VexaUtil::StringIsAllLetter(c.text), c.letter);
    }
}

TEST(VexaUtilText, Formatting) {
    EXPECT_EQ(VexaUtil::GetPercentStr(0.256, 1), "25.6%");
    // Widened to double, 0.256f is not exactly 0.256; rounding to one decimal must hide the
    // difference.
    EXPECT_EQ(VexaUtil::GetPercentStr(0.256f, 1), "25.6%");
    EXPECT_EQ(VexaUtil::GetPercentStr(0.5, 0), "50%");
    EXPECT_EQ(VexaUtil::GetPercentStr(0.125, 1), "12.5%");
    EXPECT_EQ(VexaUtil::GetPercentStr(0.00125, 2), "0.12%");  // 0.125 to even
    // The digit count is a maximum: trailing zeros are dropped, so two decimals still give "100%".
    EXPECT_EQ(VexaUtil::GetPercentStr(1.0, 2), "100%");

    struct TimeCase {
        int secs;
        const char* text;
    };
    // The hours field appears from 3600 seconds on and does not roll over into days: 360000 / 3600
    // is 100. For 3725, one hour leaves 125 seconds, which is 2 minutes and 5 seconds.
    for (auto c : {TimeCase{0, "00:00"}, TimeCase{59, "00:59"}, TimeCase{75, "01:15"}, TimeCase{3599, "59:59"},
                   TimeCase{3600, "01:00:00"}, TimeCase{3725, "01:02:05"}, TimeCase{360000, "100:00:00"}}) {
        EXPECT_EQ(VexaUtil::GetTimeStr(c.secs), c.text) << c.secs;
    }

    struct GoldCase {
        int gold;
        const char* text;
    };
    // The unit is chosen before rounding, so 999999 stays in thousands and 999.999 becomes
    // "1000.0K". 1.25 is an exact half and rounds up to 1.3, whereas the float nearest to 1.05
    // lies just below it and gives 1.0. Negative amounts are not shortened.
    for (auto c : {GoldCase{0, "0"}, GoldCase{999, "999"}, GoldCase{1000, "1.0K"}, GoldCase{1500, "1.5K"},
                   GoldCase{1250, "1.3K"}, GoldCase{1050, "1.0K"}, GoldCase{999999, "1000.0K"},
                   GoldCase{2500000, "2.5M"}, GoldCase{-5000, "-5000"}}) {
        EXPECT_EQ(VexaUtil::GetGoldStr(c.gold), c.text) << c.gold;
    }
}

TEST(VexaUtilMath, ModeAndDesignSize) {
    EXPECT_DOUBLE_EQ(VexaUtil::Fmode(7.5, 2.0), 1.5);
    // The remainder takes the sign of the dividend, so it is -1.5 and not 0.5.
    EXPECT_DOUBLE_EQ(VexaUtil::Fmode(-7.5, 2.0), -1.5);
    const double twoPi = 6.283185307179586;
    EXPECT_NEAR(VexaUtil::Fmode(7.0, twoPi), 7.0 - twoPi, 1e-12);
    EXPECT_EQ(VexaUtil::GetDesignAdaptWidth(), 720.0f);
}

TEST(DateTimeText, WritesOneFormAndReadsItBack) {
    DateTime d = DateTime::FromParts(2024, 2, 29);
    EXPECT_EQ(d.ToString(), "2024-02-29 00:00:00");
    EXPECT_EQ(DateTime::TryParse(d.ToString()), d);
    // The added ticks must survive the trip through text, or the comparison below fails.
    DateTime odd = DateTime::FromParts(1999, 12, 31, 23, 59, 58).AddTicks(1234567);
    EXPECT_EQ(DateTime::TryParse(odd.ToString()), odd);
    EXPECT_EQ(DateTime().ToString(), "0001-01-01 00:00:00");
    // The default value is a real date, so parsing its text must give a value and not the empty
    // result.
    EXPECT_EQ(DateTime::TryParse(DateTime().ToString()), DateTime());

    struct Case {
        const char* text;
        std::optional<DateTime> value;
    };
    // The separator decides the order when the year comes last: 05/06/2023 reads month first and
    // 06.05.2023 day first, both giving 6 May. With AM or PM, 12 AM becomes hour 0 and 1 PM
    // becomes 13. Seconds may be left out, but an hour alone is refused, as are impossible dates,
    // hour 25 and trailing text.
    const Case cases[] = {
        {"2023-05-06T07:08:09", DateTime::FromParts(2023, 5, 6, 7, 8, 9)},
        {"2023/5/6 0:00:00", DateTime::FromParts(2023, 5, 6)},
        {"2023.05.06", DateTime::FromParts(2023, 5, 6)},
        {"05/06/2023 00:00:00", DateTime::FromParts(2023, 5, 6)},
        {"5/6/2023 1:02:03 PM", DateTime::FromParts(2023, 5, 6, 13, 2, 3)},
        {"5/6/2023 12:00:00 AM", DateTime::FromParts(2023, 5, 6)},
        {"06.05.2023 00:00:00", DateTime::FromParts(2023, 5, 6)},
        {"2023-05-06 07:08", DateTime::FromParts(2023, 5, 6, 7, 8)},
        {"2023-02-30", std::nullopt},
        {"2023-05-06 25:00:00", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
        {"2023-05-06 07", std::nullopt},
        {"2023-05-06 07:08:09 junk", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Compares optionals, so a refused text and a wrongly parsed one both show up here.
        EXPECT_EQ(DateTime::TryParse(c.text), c.value);
    }
}

}  // namespace
