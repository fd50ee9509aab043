// The check's decisions on small hand-written version files: Repair's rules, the merge with a newer
// shipped set, the choice of target version, progress for one file, and a device without network.
#include "resources/DownloadFixture.h"

using engine::LogLevel;
using game::AssetConfig;
using game::AssetItem;
using game::VersionContorller;

namespace {

// Items are taken by value and moved in, so passing another set's Assets copies them and leaves
// that set unchanged.
std::shared_ptr<AssetConfig> Config(const std::string& platform, double version, std::vector<AssetItem> items) {
    auto c = std::make_shared<AssetConfig>();
    c->Platfrom = platform;
    c->Version = version;
    c->Assets = std::move(items);
    return c;
}

// Writes a set as the JSON text of a version file. The keys, "Platfrom" included, are the names
// used by the set's own members and must stay spelled alike. The output is the same for equal
// sets, so tests can compare a file with it byte for byte.
std::string Text(const AssetConfig& c) {
    nlohmann::json j{{"Platfrom", c.Platfrom}, {"Version", c.Version}, {"Assets", nlohmann::json::array()}};
    for (auto& i : c.Assets) j["Assets"].push_back({{"HashName", i.HashName}, {"LocalPath", i.LocalPath}, {"start", i.start}});
    return j.dump();
}

}  // namespace

// Each server item tests one rule. s1 is shipped and h1 is on the device, so both are skipped; h2
// is known but has no file; "new" isn't in the local set; d1 has start false and goes to
// needDownloadList instead of the returned list.
TEST_F(DownloadTest, RepairTakesWhatIsUnknownOrMissing) {
    VersionContorller::localConfigRootPath = writable.string();
    // Maps a hash name to its shipped path. Both have to match: s1 counts as shipped, while
    // "moved" is listed under another path and must be downloaded.
    VersionContorller::buildInFileList = {{"s1", "Art/s1"}, {"moved", "Art/elsewhere"}};
    // Only h1 gets a file on the device, which is what separates it from h2.
    restest::WriteFile(LocalFile("Art/h1"), "present");
    auto local = Config("Android", 1, {{"s1", "Art/s1", true}, {"h1", "Art/h1", true}, {"h2", "Art/h2", true},
                                       {"d1", "Art/d1", false}, {"moved", "Art/moved", true}});
    auto server = Config("Android", 2, {{"s1", "Art/s1", true}, {"h1", "Art/h1", true}, {"h2", "Art/h2", true},
                                        {"d1", "Art/d1", false}, {"new", "Art/new", true}, {"h1", "Art/other", true},
                                        {"moved", "Art/moved", true}});
    engine::LogCapture cap;
    auto list = VersionContorller::Repair(local, server);
    // The result keeps the server's order. h1 appears only with "Art/other": the same hash name
    // under a new path counts as an unknown item.
    EXPECT_EQ(list, (std::vector<AssetItem>{{"h2", "Art/h2", true}, {"new", "Art/new", true}, {"h1", "Art/other", true},
                                            {"moved", "Art/moved", true}}));
    EXPECT_EQ(VersionContorller::needDownloadList, (std::vector<AssetItem>{{"d1", "Art/d1", false}}));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "包内存在文件:Art/s1"));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "文件不存在需要下载:Art/h2"));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "文件不存在需要下载:Art/moved"));  // shipped under another path
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "配置不存在需要下载:Art/new"));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "配置不存在需要下载:Art/other"));

    // Another platform's set fetches nothing; without a local set only the shipped files are skipped.
    VersionContorller::needDownloadList.clear();
    // Version 3 is newer than the local 1, so it is the platform alone that stops the fetch.
    EXPECT_TRUE(VersionContorller::Repair(local, Config("iOS", 3, server->Assets)).empty());
    EXPECT_TRUE(VersionContorller::needDownloadList.empty());
    // Seven items less the shipped s1 and the non-start d1 leave five. h1 is among them although
    // its file is on the device, since no local set vouches for it.
    EXPECT_EQ(VersionContorller::Repair(nullptr, server).size(), 5u);
    EXPECT_TRUE(VersionContorller::Repair(nullptr, nullptr).empty());
}

TEST_F(DownloadTest, NewerShippedSetReplacesConflictingDownloads) {
    // The device holds version 1 with a downloaded "Art/a"; the updated game ships version 2 with its
    // own "Art/a", and the server still says version 1.
    auto local = Config("Android", 1, {{"old", "Art/a", true}, {"keep", "Art/k", true}});
    auto ship = Config("Android", 2, {{"new", "Art/a", true}, {"added", "Art/b", true}});
    restest::WriteFile(LocalVersionFile(), Text(*local));
    restest::WriteFile(LocalFile("Art/a"), "downloaded a");
    restest::WriteFile(LocalFile("Art/k"), "k");
    // Clears the fixture's shipped files, so that just the small set written below takes part.
    fs::remove_all(shipped);
    restest::WriteFile(shipped / "Android/Android_VersionConfig.json", Text(*ship));
    restest::WriteFile(shipped / "Android/Android_BuildIn.json", R"({"new": "Art/a", "added": "Art/b"})");
    // The server offers the same version 1 set as the device, older than the shipped version 2.
    restest::WriteFile(server / "Android/Android_VersionConfig.json", Text(*local));
    StartServer();
    engine::LogCapture cap;
    auto check = RunCheck(http->base());
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "删除本地与Buildin冲突文件:Art/a"));
    // "Art/a" is named by both the local and the shipped set, so the downloaded copy goes. "Art/k"
    // is not in the shipped set and stays.
    EXPECT_FALSE(fs::exists(LocalFile("Art/a")));
    EXPECT_TRUE(fs::exists(LocalFile("Art/k")));
    // The server's set names the old "Art/a", which the merged local set no longer knows.
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "配置不存在需要下载:Art/a"));
    EXPECT_EQ(check.errors.size(), 1u);  // the server has no package files at all
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "下载失败:HTTP/1.1 404 Not Found"));
}

// The local 1.5 beats the server's 1.2, so files are fetched from the folder of version 1.5. h1 is
// in both sets but has no file on the device, which makes it the one download.
TEST_F(DownloadTest, NewerLocalSetIsTheTargetAndOneFileReportsTwice) {
    auto local = Config("Android", 1.5, {{"h1", "Art/h1", true}});
    auto remote = Config("Android", 1.2, {{"h1", "Art/h1", true}});
    restest::WriteFile(LocalVersionFile(), Text(*local));
    restest::WriteFile(server / "Android/Android_VersionConfig.json", Text(*remote));
    // The folder name carries three decimals, 1.5 becoming "1.500". The file exists only there, so
    // a fetch under the server's 1.2 would fail.
    restest::WriteFile(server / "Android/1.500/h1", "file h1");
    fs::remove_all(shipped);
    StartServer();
    engine::LogCapture cap;
    auto check = RunCheck(http->base());
    EXPECT_EQ(VersionContorller::versionStr, "1.500");
    EXPECT_TRUE(check.errors.empty());
    // A single file gives exactly two reports. The last is {0, 0}, so a listener must not divide
    // by the second number unchecked.
    EXPECT_EQ(check.progress, (std::vector<std::pair<int, int>>{{0, 1}, {0, 0}}));
    EXPECT_EQ(restest::ReadFile(LocalFile("Art/h1")), "file h1");
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "加载本地VersionConfig失败:Cannot read " + shipped.string() +
                                                 "/Android/Android_VersionConfig.json"));
    // Written as the server sent it before the file was fetched.
    EXPECT_EQ(restest::ReadFile(LocalVersionFile()), Text(*remote));
}

// With no server address, no shipped set and no local set, the check still reports once, {1, 1},
// so a caller waiting for progress isn't left hanging.
TEST_F(DownloadTest, NothingAnywhereIsNothingToDo) {
    fs::remove_all(shipped);
    engine::LogCapture cap;
    auto check = RunCheck("");
    EXPECT_EQ(check.progress, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "加载本地VersionConfig失败:" + LocalVersionFile().string()));
    EXPECT_EQ(VersionContorller::versionStr, "1.0");

    // No writable folder: nothing is read or written at the file system's root.
    std::vector<std::string> errors;
    // The empty third argument is the writable folder. The error is expected right after Start,
    // with no frame run in between, and the progress callback may be null here.
    VersionContorller::Start("http://127.0.0.1:9", shipped.string(), "", nullptr,
                             [&](const std::string& e) { errors.push_back(e); });
    EXPECT_EQ(errors, std::vector<std::string>{"No writable folder is set"});
}

TEST_F(DownloadTest, WithoutNetworkATaskGivesUpAfterThreeSeconds) {
    engine::Device::SetNetworkAvailable(false);
    auto task = VersionContorller::DownloadTask::Create("http://127.0.0.1:9/x");
    engine::LogCapture cap;
    // Measured in engine time, which moves with the frames, so the three seconds don't depend on
    // the machine's speed.
    float started = eng->time;
    task->Start();
    task->Start();  // once only
    ASSERT_TRUE(RunUntil([&] { return task->isDone; }));
    EXPECT_EQ(task->error, "Network is not reachable");
    EXPECT_NEAR(eng->time - started, 3.0f, 0.1f);
    // The highest number logged is 2; a line ending in 3 would mean that the task went on past its
    // limit.
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Download:http://127.0.0.1:9/x||2"));
    EXPECT_FALSE(cap.ContainsSubstring("||3"));
}

TEST_F(DownloadTest, SmoothTaskEasesToOneBeforeItIsDone) {
    restest::WriteFile(server / "f", std::string(1000, 'x'));
    StartServer();
    // The last argument turns on smoothing, which holds back isDone until the shown progress has
    // caught up.
    auto task = VersionContorller::DownloadTask::Create(http->base() + "/f", 3, 10, true);
    task->Start();
    std::vector<float> seen;
    ASSERT_TRUE(RunUntil([&] {
        // Sampled before isDone is read, so the final value is recorded as well.
        seen.push_back(task->process);
        return task->isDone;
    }));
    EXPECT_TRUE(task->error.empty());
    EXPECT_EQ(task->data, std::string(1000, 'x'));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Never more than one step a frame, so the bar needs at least 1 / 0.02 frames.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i] - seen[i - 1], 0.02f + 1e-6f);
    EXPECT_GE(seen.size(), 50u);
}

// Plain TEST, because these functions work on strings alone and need neither server nor folders.
TEST(AssetNames, SafeLocalPathsAndHashNames) {
    for (const char* ok : {"Art/Config.json", "Art/0a1b", "a", "Art/sub/x.y"}) EXPECT_TRUE(game::IsSafeLocalPath(ok)) << ok;
    // Each entry breaks one rule: empty, absolute, "." or ".." as a segment, an empty segment, a
    // backslash, a colon, a control character, or the ending ".part".
    for (const char* bad : {"", "/abs", "..", "../x", "Art/../x", "Art/..", "./x", "Art//x", "Art/", "Art\\x", "C:x", "Art/\n", "Art/x.part"})
        EXPECT_FALSE(game::IsSafeLocalPath(bad)) << bad;
    for (const char* ok : {"e778328c8f65ce80c604e8732fb75548", "name.v2_x-1"}) EXPECT_TRUE(game::IsSafeHashName(ok)) << ok;
    // A hash name becomes one segment of a download address, so separators, "?", "#", "%" and
    // spaces are refused, as are the dot names.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a?b", "a#b", "a b", "a%2e"}) EXPECT_FALSE(game::IsSafeHashName(bad)) << bad;
    // A name that doesn't look like a hash can't be checked, so any content passes. One that does
    // is compared with the content, and capital letters are accepted.
    EXPECT_TRUE(game::ContentMatchesName("not-a-hash", "anything"));
    EXPECT_TRUE(game::ContentMatchesName("900150983CD24FB0D6963F7D28E17F72", "abc"));
    EXPECT_FALSE(game::ContentMatchesName("900150983cd24fb0d6963f7d28e17f72", "abd"));
}
