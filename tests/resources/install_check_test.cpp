// The install check: shipped package files against the hash names of the shipped version file, the
// memory of what was hashed, and `tiles --check` over the whole install.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "resources/AssetConfig.h"
#include "resources/InstallCheck.h"

using namespace game;
namespace fs = std::filesystem;

namespace {

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A shipped folder whose version file lists package files named by the MD5 of their content.
class InstallCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("tiles-installcheck-" + std::to_string(::getpid()));
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path Shipped() const { return root / "shipped"; }
    fs::path Writable() const { return root / "writable"; }
    fs::path Cache() const { return root / "writable" / InstallCheck::CACHE_FILE_NAME; }
    // Ships files with these contents (one more, listed but not shipped, for the file server).
    void Ship(const std::vector<std::string>& contents) {
        std::string assets, buildIn;
        for (const std::string& c : contents) {
            const std::string hash = Md5Hex(c);
            names.push_back("Art/" + hash);
            Write(Shipped() / "Android" / names.back(), c);
            assets += std::string(assets.empty() ? "" : ",") + R"({"HashName": ")" + hash + R"(", "LocalPath": "Art/)" + hash + R"(", "start": true})";
            buildIn += std::string(buildIn.empty() ? "" : ",") + "\"" + hash + "\": \"Art/" + hash + "\"";
        }
        const std::string remote = Md5Hex("only on the server");
        assets += R"(,{"HashName": ")" + remote + R"(", "LocalPath": "Art/)" + remote + R"(", "start": false})";
        Write(Shipped() / "Android/Android_VersionConfig.json", R"({"Platfrom": "Android", "Version": 1.0, "Assets": [)" + assets + "]}");
        Write(Shipped() / "Android/Android_BuildIn.json", "{" + buildIn + "}");
    }
    fs::path File(size_t i) const { return Shipped() / "Android" / names[i]; }
    static std::vector<std::string> Reasons(const std::vector<DamagedFile>& damaged) {
        std::vector<std::string> out;
        for (const auto& d : damaged) out.push_back(d.localPath.substr(4, 6) + " " + d.reason);
        return out;
    }
    std::string Short(size_t i) const { return names[i].substr(4, 6); }

    fs::path root;
    std::vector<std::string> names;
};

TEST_F(InstallCheckTest, ShippedFilesAreHeldToTheirHashNames) {
    Ship({"good package", "flipped package", "truncated package", "missing package"});
    EXPECT_TRUE(InstallCheck::VerifyShipped(Shipped().string(), "").empty()) << "an intact install";

    Write(File(1), "flipped pXckage");
    Write(File(2), "truncated");
    fs::remove(File(3));
    EXPECT_EQ(Reasons(InstallCheck::VerifyShipped(Shipped().string(), "")),
              (std::vector<std::string>{Short(1) + " does not match its hash", Short(2) + " does not match its hash",
                                        Short(3) + " missing"}))
        << "the file that only the server holds is not expected on the device";

    // A version file that cannot be read names itself; without one there is no shipped set to check.
    Write(Shipped() / "Android/Android_VersionConfig.json", "{\"Platfrom\": ");
    auto damaged = InstallCheck::VerifyShipped(Shipped().string(), "");
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].localPath, "Android_VersionConfig.json");
    fs::remove(Shipped() / "Android/Android_VersionConfig.json");
    EXPECT_TRUE(InstallCheck::VerifyShipped(Shipped().string(), "").empty());
}

TEST_F(InstallCheckTest, AStartReadsAgainOnlyFilesWhoseSizeOrTimeChanged) {
    Ship({"first package", "second package"});
    ASSERT_TRUE(InstallCheck::VerifyShipped(Shipped().string(), Cache().string()).empty());
    ASSERT_TRUE(fs::exists(Cache()));

    // Same size, same time: taken from memory, so this change goes unseen (the price of a fast start)...
    const auto time = fs::last_write_time(File(0));
    Write(File(0), "first pXckage");
    fs::last_write_time(File(0), time);
    EXPECT_TRUE(InstallCheck::VerifyShipped(Shipped().string(), Cache().string()).empty());
    EXPECT_EQ(InstallCheck::VerifyShipped(Shipped().string(), "").size(), 1u) << "...which reading the file finds";
    // ...while a file whose time or size changed is read again.
    fs::last_write_time(File(0), time + std::chrono::seconds(5));
    Write(File(1), "second");
    EXPECT_EQ(Reasons(InstallCheck::VerifyShipped(Shipped().string(), Cache().string())),
              (std::vector<std::string>{Short(0) + " does not match its hash", Short(1) + " does not match its hash"}));
    // A memory that is not JSON only costs a re-read.
    Write(Cache(), "not json");
    EXPECT_EQ(InstallCheck::VerifyShipped(Shipped().string(), Cache().string()).size(), 2u);
}

TEST_F(InstallCheckTest, CheckCommandNamesEveryDamagedFileOfTheWholeInstall) {
    Ship({"first package", "second package"});
    std::ostringstream out, err;
    EXPECT_EQ(InstallCheck::RunCommand(Shipped().string(), Writable().string(), out, err), 0);
    EXPECT_NE(out.str().find("intact"), std::string::npos);

    // A downloaded copy is read instead of the shipped file, so it is held to its version file's hash.
    const std::string update = "second package, version 2";
    Write(Writable() / "Android/Android_VersionConfig.json",
          R"({"Platfrom": "Android", "Version": 2.0, "Assets": [{"HashName": ")" + Md5Hex(update) + R"(", "LocalPath": ")" +
              names[1] + R"(", "start": true}]})");
    Write(Writable() / "Android" / names[1], update);
    out.str(""), err.str("");
    EXPECT_EQ(InstallCheck::RunCommand(Shipped().string(), Writable().string(), out, err), 0) << err.str();

    Write(Writable() / "Android" / names[1], "second package, version 2 cut");
    Write(File(0), "first");
    // Without a readable shipped-file list every listed file is expected on the device.
    Write(Shipped() / "Android/Android_BuildIn.json", "{\"");
    out.str(""), err.str("");
    EXPECT_EQ(InstallCheck::RunCommand(Shipped().string(), Writable().string(), out, err), 1);
    const std::string text = err.str();
    const std::string remote = "Art/" + Md5Hex("only on the server");
    for (const fs::path& named : {Shipped() / "Android/Android_BuildIn.json", File(0), Shipped() / "Android" / remote,
                                  Writable() / "Android" / names[1]})
        EXPECT_NE(text.find("damaged: " + named.string()), std::string::npos) << named << " in\n" << text;
    EXPECT_NE(text.find("4 files are damaged"), std::string::npos) << text;
}

}  // namespace
