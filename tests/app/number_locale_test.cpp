// Number texts under a comma-decimal C locale: the game's formatting never looks at the locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/ExtensionClass.h"
#include "app/VexaUtil.h"

namespace {

namespace fs = std::filesystem;
using game::ExtensionClass;
using game::VexaUtil;

// Compiles a German locale into a private folder (the machine need not have it installed) and makes
// it the C locale; restores "C" afterwards.
class CommaLocale {
public:
    CommaLocale() {
        dir_ = fs::temp_directory_path() / ("tiles-locale-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + (dir_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0 && !fs::exists(dir_ / "de_DE.UTF-8")) return;
        ::setenv("LOCPATH", dir_.c_str(), 1);
        ok_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bool ok() const { return ok_; }

private:
    fs::path dir_;
    bool ok_ = false;
};

TEST(NumberTextLocale, CommaDecimalLocaleChangesNoDigit) {
    CommaLocale locale;
    if (!locale.ok()) GTEST_SKIP() << "no de_DE locale could be made (localedef and the locales data are needed)";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the locale is in effect";

    EXPECT_EQ(VexaUtil::GetGoldStr(1500), "1.5K");
    EXPECT_EQ(VexaUtil::GetGoldStr(2500000), "2.5M");
    EXPECT_EQ(VexaUtil::GetGoldStr(999), "999");
    EXPECT_EQ(VexaUtil::GetPercentStr(0.256, 1), "25.6%");
    EXPECT_EQ(ExtensionClass::ToSymbolString(1234567, 2, 1000), "1.23M");
    EXPECT_EQ(ExtensionClass::ToSymbolString(1500, 1, 1000), "1.5K");
}

}  // namespace
