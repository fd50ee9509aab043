// The start-up version check and the on-demand song downloads against a local file server.
#include "resources/DownloadFixture.h"
#include "resources/ResourceDownloadHelper.h"
#include "resources/SongDownloadCheck.h"

using game::VersionContorller;
using engine::LogLevel;

namespace {

// Looks for one entry of the given level whose text starts with prefix. rfind with position 0 can
// match only at the start, so the rest of a long message is not searched. It serves the cases
// whose message ends in text that the test does not pin down. An empty prefix would match the
// first entry of that level.
bool HasPrefix(const engine::LogCapture& cap, LogLevel level, const std::string& prefix) {
    for (auto& e : cap.Entries())
        if (e.level == level && e.text.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

// Plays a first start with the v1 set shipped and v2 on the server, then checks the requests, the
// log, the files on disk, the list of postponed files and finally the packages as the game opens
// them.
TEST_F(DownloadTest, FreshInstallFetchesOnlyWhatTheShippedSetLacks) {
    Publish(v2(), "2.000");
    StartServer();
    engine::LogCapture cap;
    auto check = RunCheck(http->base());

    // The manifest and the changed table and the new text are fetched; the unchanged table ships.
    auto config = ItemFor(v2(), "Config");
    auto music = ItemFor(v2(), "Table/Music");
    auto news = ItemFor(v2(), "Extra/News");
    auto judge = ItemFor(v2(), "Table/Judge");
    // Guards the premise of the test: a hash name is the MD5 of the content, so equal names in v1
    // and v2 mean that the table did not change and need not be fetched.
    EXPECT_EQ(judge.HashName, ItemFor(v1(), "Table/Judge").HashName);
    std::vector<std::string> fetched;
    // Derives the expected downloads from the published items: those marked for the start, less
    // the unchanged table. The order of Items(v2()) is kept, because the request list below is
    // compared in order.
    for (auto& item : Items(v2()))
        if (item.start && !(item == judge)) fetched.push_back(item.HashName);
    ASSERT_EQ(fetched.size(), 3u);
    EXPECT_TRUE(check.errors.empty());
    // Each pair is files done and files due. All three are due at first, {0, 3}; after the
    // manifest the count starts again over the two that remain, so it runs {0, 2}, {1, 2}, {2, 2}.
    EXPECT_EQ(check.progress, (std::vector<std::pair<int, int>>{{0, 3}, {0, 2}, {1, 2}, {2, 2}}));

    std::vector<std::string> expected{"/Android/Android_VersionConfig.json"};
    for (auto& h : fetched) expected.push_back(PackageUrl("2.000", h));
    // Comparing whole vectors checks three things at once: the version file is asked for first,
    // the packages follow in list order, and no address is requested twice.
    EXPECT_EQ(http->Requests(), expected);
    EXPECT_EQ(VersionContorller::versionStr, "2.000");

    EXPECT_TRUE(cap.Contains(LogLevel::Info, "server:" + http->base() + "/Android/Android_VersionConfig.json"));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "服务器资源配置:" + restest::ReadFile(server / "Android/Android_VersionConfig.json")));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "包内存在文件:" + judge.LocalPath));
    for (auto& h : fetched) EXPECT_TRUE(cap.Contains(LogLevel::Info, "下载成功：" + http->base() + PackageUrl("2.000", h)));

    // What landed is the server's, byte for byte, and the version file is the server's text.
    for (auto* item : {&config, &music, &news})
        EXPECT_EQ(restest::ReadFile(LocalFile(item->LocalPath)), restest::ReadFile(server / "Android/2.000" / item->HashName));
    EXPECT_EQ(restest::ReadFile(LocalVersionFile()), restest::ReadFile(server / "Android/Android_VersionConfig.json"));
    // The unchanged table is read from the shipped set, so a copy of it in writable storage would
    // mean a needless download.
    EXPECT_FALSE(fs::exists(LocalFile(judge.LocalPath)));
    EXPECT_FALSE(AnyPartFile());

    // The song pack and its icon wait for the song.
    std::vector<game::AssetItem> later{ItemFor(v2(), "Icon/Song1"), ItemFor(v2(), "Music/Music_Song1")};
    // needDownloadList is expected in hash name order, and vector equality depends on order, so
    // the expected pair is sorted the same way.
    std::sort(later.begin(), later.end(), [](auto& a, auto& b) { return a.HashName < b.HashName; });
    EXPECT_EQ(VersionContorller::needDownloadList, later);

    // The packages open from writable storage with the new manifest.
    int loaded = 0;
    // The callback runs within the next frames, not necessarily inside the call. Counting the runs
    // instead of setting a flag also catches a callback that fires twice.
    game::BResources::Load(writable.string(), [&] { ++loaded; });
    Frames(2);
    ASSERT_EQ(loaded, 1);
    auto text = game::BResources::Load<engine::TextAsset>("Extra/News");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "news of v2");
    EXPECT_EQ(game::BResources::Load<engine::TextAsset>("Table/Music")->text, "music v2");
    // This package exists only in the shipped set, so reading it shows that the lookup falls back
    // package by package, even when the manifest comes from writable storage.
    EXPECT_EQ(game::BResources::Load<engine::TextAsset>("Table/Judge")->text, "judge v1");
}

TEST_F(DownloadTest, UpToDateStartFetchesNothing) {
    FreshInstallOfV2();
    std::string versionFile = restest::ReadFile(LocalVersionFile());
    // Drops the state that the first start left in memory, while the files in writable storage
    // stay. The next check therefore behaves like a new start on the same device.
    VersionContorller::ResetForTests();
    engine::LogCapture cap;
    auto check = RunCheck(http->base());
    // With nothing to fetch, the check still reports one finished pair, so a caller waiting for
    // done to equal total gets its signal.
    EXPECT_EQ(check.progress, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_TRUE(check.errors.empty());
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "不用更新"));
    // Holds only because FreshInstallOfV2 leaves an empty request log; requests from the
    // installation would otherwise show up here.
    EXPECT_EQ(http->Requests(), std::vector<std::string>{"/Android/Android_VersionConfig.json"});
    EXPECT_EQ(restest::ReadFile(LocalVersionFile()), versionFile);
    // The song's files are still missing, so they are still remembered for later.
    EXPECT_EQ(VersionContorller::needDownloadList.size(), 2u);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "文件不存在需要下载:" + ItemFor(v2(), "Icon/Song1").LocalPath));
}

// Between v2 and v3 one table changes, and the manifest changes with it. Two files are therefore
// due, and everything else from the v2 installation has to be left alone.
TEST_F(DownloadTest, ChangedPackageIsTheOnlyOneFetched) {
    FreshInstallOfV2();
    Publish(v3(), "3.000");
    VersionContorller::ResetForTests();
    engine::LogCapture cap;
    auto check = RunCheck(http->base());
    auto judge = ItemFor(v3(), "Table/Judge");
    auto config = ItemFor(v3(), "Config");
    EXPECT_TRUE(check.errors.empty());
    // The same two-stage count as on a fresh install, with smaller numbers: two files due, then
    // after the manifest one left, {0, 1} to {1, 1}.
    EXPECT_EQ(check.progress, (std::vector<std::pair<int, int>>{{0, 2}, {0, 1}, {1, 1}}));
    EXPECT_EQ(http->Requests(), (std::vector<std::string>{"/Android/Android_VersionConfig.json",
                                                          PackageUrl("3.000", config.HashName),
                                                          PackageUrl("3.000", judge.HashName)}));
    // This text marks a hash name that the local version file does not list, as happens when
    // content changes. The other text, 文件不存在, appears in the test above for a listed file that is
    // not on disk.
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "配置不存在需要下载:" + judge.LocalPath));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "配置不存在需要下载:" + config.LocalPath));
    EXPECT_EQ(game::Md5Hex(restest::ReadFile(LocalFile(judge.LocalPath))), judge.HashName);
    EXPECT_EQ(game::Md5Hex(restest::ReadFile(LocalFile(config.LocalPath))), config.HashName);
}

// Follows one song from the check for its files through two overlapping requests to the moment its
// assets can be loaded, and then asks again when nothing is left to do.
TEST_F(DownloadTest, SongPackagesDownloadOnDemandOnce) {
    FreshInstallOfV2();
    int loaded = 0;
    game::BResources::Load(writable.string(), [&] { ++loaded; });
    Frames(2);
    ASSERT_EQ(loaded, 1);

    auto icon = ItemFor(v2(), "Icon/Song1");
    auto pack = ItemFor(v2(), "Music/Music_Song1");
    game::ResourceDownloadHelper::ResourceDownloadData data;
    // Fills data with the files still to be fetched for the song. Table/Music gives false below,
    // because the start-up check has already brought it in.
    ASSERT_TRUE(game::ResourceDownloadHelper::CheckNeedDownload("Music/Music_Song1", data));
    EXPECT_EQ(data.id, "Music/Music_Song1");
    EXPECT_EQ(data.downloadList, (std::vector<game::AssetItem>{icon, pack}));  // dependencies first
    EXPECT_FALSE(game::ResourceDownloadHelper::CheckNeedDownload("Table/Music"));

    // The song start's port, asked twice at once: the second request finds the files fetched.
    game::SongDownloadCheck songs;
    ASSERT_TRUE(songs.NeedDownload("Music/Music_Song1"));
    std::vector<float> first, second;
    std::vector<std::string> errors;
    engine::LogCapture cap;
    // Both calls are made before a frame runs, so the second request is queued while the first
    // still has all its work ahead.
    songs.Download("Music/Music_Song1", [&](float p) { first.push_back(p); }, [&](const std::string& e) { errors.push_back(e); });
    songs.Download("Music/Music_Song1", [&](float p) { second.push_back(p); }, [&](const std::string& e) { errors.push_back(e); });
    // Stops on the first error as well as on success, so a failed download ends the wait early and
    // shows up in the errors check below.
    ASSERT_TRUE(RunUntil([&] { return !errors.empty() || (!second.empty() && second.back() >= 1.0f); }));
    EXPECT_TRUE(errors.empty());
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
    EXPECT_EQ(first.back(), 1.0f);
    // The value 1.0 stands for completion, so it may arrive only once, even though two files
    // finish within this request.
    EXPECT_EQ(std::count(first.begin(), first.end(), 1.0f), 1);
    // The second request has the same two files, both on disk by its turn. Each counts as done
    // without a transfer: 1 of 2 gives 0.5, and 2 of 2 gives 1.0.
    EXPECT_EQ(second, (std::vector<float>{0.5f, 1.0f}));
    // Two requests for two files, although two downloads asked for both of them. The icon comes
    // first because the pack depends on it.
    EXPECT_EQ(http->Requests(), (std::vector<std::string>{PackageUrl("2.000", icon.HashName), PackageUrl("2.000", pack.HashName)}));
    for (auto* item : {&icon, &pack}) {
        EXPECT_TRUE(cap.Contains(LogLevel::Info, "下载成功：" + http->base() + PackageUrl("2.000", item->HashName)));
        EXPECT_TRUE(cap.Contains(LogLevel::Info, "存储成功：" + VersionContorller::LocalFilePath(item->LocalPath)));
        EXPECT_EQ(game::Md5Hex(restest::ReadFile(LocalFile(item->LocalPath))), item->HashName);
    }
    EXPECT_TRUE(VersionContorller::needDownloadList.empty());
    // Two requests were queued, so the index now stands one past the last of them. The next frame
    // clears the list and sets the index back to -1, which marks an idle queue.
    EXPECT_EQ(VersionContorller::curDownloadIndex, 2);  // the queue waits a frame after each request
    Frames(1);
    EXPECT_EQ(VersionContorller::curDownloadIndex, -1);
    EXPECT_TRUE(VersionContorller::curDownloadList.empty());
    EXPECT_FALSE(songs.NeedDownload("Music/Music_Song1"));
    // The packages were opened before this download, so the new pack must become loadable without
    // another call that opens them.
    EXPECT_TRUE(game::BResources::Load<engine::TextAsset>("Music/Song1"));

    // Nothing left to fetch: the port reports done at once.
    std::vector<float> third;
    songs.Download("Music/Music_Song1", [&](float p) { third.push_back(p); }, nullptr);
    // No frame runs between the call and this check, so the single 1.0 has to come from inside
    // Download itself.
    EXPECT_EQ(third, std::vector<float>{1.0f});
}

// Queues two requests that share the pack and lets the icon fail. The failure must end neither the
// queue nor the later request, and only the icon may stay on the list of files to fetch.
TEST_F(DownloadTest, FailedOnDemandDownloadKeepsItsItemsAndLaterRequestsRun) {
    FreshInstallOfV2();
    auto icon = ItemFor(v2(), "Icon/Song1");
    auto pack = ItemFor(v2(), "Music/Music_Song1");
    // Without a count the fault applies to every request for this address, so all the attempts
    // fail.
    http->SetFault(PackageUrl("2.000", icon.HashName), restest::LocalHttpServer::Fault::NotFound);
    std::vector<std::string> errors;
    std::vector<float> later;
    engine::LogCapture cap;
    VersionContorller::Download("song", {icon, pack}, nullptr, [&](const std::string& e) { errors.push_back(e); }, false);
    VersionContorller::Download("pack", {pack}, [&](float p) { later.push_back(p); }, nullptr, false);
    ASSERT_TRUE(RunUntil([&] { return !later.empty() && later.back() >= 1.0f; }));
    // One error for three attempts: the callback hears only of the final failure, not of each
    // retry.
    EXPECT_EQ(errors, std::vector<std::string>{"HTTP/1.1 404 Not Found"});
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "下载失败:HTTP/1.1 404 Not Found"));
    EXPECT_EQ(http->CountOf(PackageUrl("2.000", icon.HashName)), 3);
    // The pack has left the list because it was stored, while the icon stays and can be asked for
    // again later.
    EXPECT_EQ(VersionContorller::needDownloadList, std::vector<game::AssetItem>{icon});
    EXPECT_FALSE(fs::exists(LocalFile(icon.LocalPath)));
    EXPECT_TRUE(fs::exists(LocalFile(pack.LocalPath)));
}

TEST_F(DownloadTest, NoUsableServerStartsWithWhatIsThere) {
    // A closed port, no address at all, and an address of another kind.
    http = std::make_unique<restest::LocalHttpServer>(server);
    // The address is taken first and the server stopped afterwards, so it names a local port on
    // which this server no longer answers.
    std::string closed = http->base();
    http->Stop();
    struct Case {
        std::string base;
        std::string error;  // prefix of the logged error
    };
    // For the closed port only the fixed start of the message is compared, since the rest depends
    // on the transport. The other addresses are rejected with a known text, which is given in
    // full.
    for (const Case& c : {Case{closed, "下载服务器资源配置失败:"},
                          Case{"", "下载服务器资源配置失败:No file server address is set"},
                          Case{"ftp://127.0.0.1", "下载服务器资源配置失败:Not an http or https address: ftp://127.0.0.1"},
                          Case{"file://", "下载服务器资源配置失败:Not an http or https address: file://"}}) {
        SCOPED_TRACE(c.base);
        VersionContorller::ResetForTests();
        engine::LogCapture cap;
        auto check = RunCheck(c.base);
        EXPECT_TRUE(HasPrefix(cap, LogLevel::Error, c.error));
        EXPECT_EQ(check.progress, (std::vector<std::pair<int, int>>{{1, 1}}));  // the shipped set is complete
        EXPECT_TRUE(cap.Contains(LogLevel::Info, "不用更新"));
        EXPECT_EQ(VersionContorller::versionStr, "1.000");
        // The failed check must not even create the folder. The cases share one writable folder,
        // so anything left behind by one would also change the start of the next.
        EXPECT_FALSE(fs::exists(writable / "Android"));
    }
}

TEST_F(DownloadTest, BrokenDownloadsNeverReplaceAGoodFile) {
    FreshInstallOfV2();
    // The manifest keeps the same local path in every version, so a new one would overwrite the
    // old in place. That makes it the file to watch for a half-done replacement.
    const std::string goodManifest = restest::ReadFile(LocalFile("Art/Config.json"));
    Publish(v3(), "3.000");
    auto config = ItemFor(v3(), "Config");
    auto judge = ItemFor(v3(), "Table/Judge");
    using Fault = restest::LocalHttpServer::Fault;
    struct Case {
        Fault fault;
        std::string error;  // prefix
    };
    // Covers two error statuses, a body that ends early, and a body whose MD5 differs from its
    // hash name. The last can be noticed only by hashing what arrived.
    for (const Case& c : {Case{Fault::NotFound, "HTTP/1.1 404 Not Found"}, Case{Fault::ServerError, "HTTP/1.1 500"},
                          Case{Fault::Truncate, "transfer closed"}, Case{Fault::Corrupt, "Content hash mismatch: expected " + config.HashName}}) {
        SCOPED_TRACE(c.error);
        VersionContorller::ResetForTests();
        // Clears the log so that each case counts its own three attempts; without this the second
        // case would count six.
        http->ClearRequests();
        http->SetFault(PackageUrl("3.000", config.HashName), c.fault);
        engine::LogCapture cap;
        auto check = RunCheck(http->base());
        ASSERT_EQ(check.errors.size(), 1u);
        EXPECT_EQ(check.errors[0].rfind(c.error, 0), 0u) << check.errors[0];
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "下载失败:" + check.errors[0]));
        EXPECT_TRUE(cap.Contains(LogLevel::Info, "Retry:3"));
        EXPECT_EQ(http->CountOf(PackageUrl("3.000", config.HashName)), 3);
        EXPECT_EQ(http->CountOf(PackageUrl("3.000", judge.HashName)), 0);  // the check stopped
        // The old manifest must still be there unchanged after all three attempts, so a download
        // may take the final path only after it has passed its checks.
        EXPECT_EQ(restest::ReadFile(LocalFile("Art/Config.json")), goodManifest);
        EXPECT_FALSE(AnyPartFile());
    }
    // The version file was replaced before the failure; the next start sees the stale manifest by its
    // content and fetches it again.
    http->ClearFaults();
    VersionContorller::ResetForTests();
    engine::LogCapture cap;
    auto check = RunCheck(http->base());
    EXPECT_TRUE(check.errors.empty());
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "文件校验失败需要下载:Art/Config.json"));
    EXPECT_EQ(game::Md5Hex(restest::ReadFile(LocalFile("Art/Config.json"))), config.HashName);
    // The table was never requested in the failing rounds, since each check stopped at the
    // manifest. It arrives now that the manifest gets through.
    EXPECT_TRUE(fs::exists(LocalFile(judge.LocalPath)));
}

TEST_F(DownloadTest, OneFailedAttemptIsRetriedWithoutError) {
    Publish(v2(), "2.000");
    StartServer();
    auto news = ItemFor(v2(), "Extra/News");
    // The last argument limits the fault to one request, so the first attempt is cut short and the
    // second gets the whole file.
    http->SetFault(PackageUrl("2.000", news.HashName), restest::LocalHttpServer::Fault::Truncate, 1);
    engine::LogCapture cap;
    auto check = RunCheck(http->base());
    EXPECT_TRUE(check.errors.empty());
    // The number after the bars counts the attempts from 0. The first attempt logs 0, then Retry:1
    // is logged and the second attempt logs 1.
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Download:" + http->base() + PackageUrl("2.000", news.HashName) + "||0"));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Retry:1"));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Download:" + http->base() + PackageUrl("2.000", news.HashName) + "||1"));
    EXPECT_FALSE(cap.Contains(LogLevel::Info, "Retry:2"));
    EXPECT_EQ(game::Md5Hex(restest::ReadFile(LocalFile(news.LocalPath))), news.HashName);
}

TEST_F(DownloadTest, UnusableServerVersionFileLeavesTheLocalOneAlone) {
    FreshInstallOfV2();
    const std::string before = restest::ReadFile(LocalVersionFile());
    // Taken before the loop, so after each case the whole folder can be compared and a stray file
    // under any name is noticed.
    const auto filesBefore = WritableFiles();
    auto v2text = nlohmann::json::parse(before);
    // Builds a version file that is valid except for one added entry, so a rejection can come only
    // from that entry's names. If it were accepted, version 9.0 would show in versionStr, and
    // start being true would cause an extra request.
    auto hostile = [&](const std::string& hash, const std::string& path) {
        auto j = v2text;
        j["Version"] = 9.0;
        j["Assets"].push_back({{"HashName", hash}, {"LocalPath", path}, {"start", true}});
        return j.dump();
    };
    struct Case {
        std::string text;
        std::string error;  // prefix of the logged error
    };
    const std::string url = http->base() + "/Android/Android_VersionConfig.json";
    // The first three texts fail on form: no JSON, a version given as text, a hash name given as a
    // number. The others fail on names: paths with parent or dot steps, an absolute path,
    // backslashes as separators, and hash names that would change the request address through a
    // slash or a question mark.
    for (const Case& c : {Case{"<html>not json</html>", "VersionConfig格式错误:" + url},
                          Case{R"({"Platfrom": "Android", "Version": "2", "Assets": []})", "VersionConfig格式错误:" + url},
                          Case{R"({"Assets": [{"HashName": 5}]})", "VersionConfig格式错误:" + url},
                          Case{hostile("aa", "../../evil"), "VersionConfig文件名非法:../../evil"},
                          Case{hostile("aa", "/tmp/evil"), "VersionConfig文件名非法:/tmp/evil"},
                          Case{hostile("aa", "Art\\..\\..\\evil"), "VersionConfig文件名非法:Art\\..\\..\\evil"},
                          Case{hostile("aa", "Art/./x"), "VersionConfig文件名非法:Art/./x"},
                          Case{hostile("../x", "Art/x"), "VersionConfig文件名非法:../x"},
                          Case{hostile("a/b", "Art/x"), "VersionConfig文件名非法:a/b"},
                          Case{hostile("a?b", "Art/x"), "VersionConfig文件名非法:a?b"}}) {
        SCOPED_TRACE(c.text);
        restest::WriteFile(server / "Android/Android_VersionConfig.json", c.text);
        VersionContorller::ResetForTests();
        http->ClearRequests();
        engine::LogCapture cap;
        auto check = RunCheck(http->base());
        EXPECT_TRUE(HasPrefix(cap, LogLevel::Error, c.error));
        EXPECT_TRUE(check.errors.empty());
        EXPECT_EQ(check.progress, (std::vector<std::pair<int, int>>{{1, 1}}));
        EXPECT_EQ(http->Requests(), std::vector<std::string>{"/Android/Android_VersionConfig.json"});
        // One bad entry rejects the whole server file, so the version and the file set both stay
        // those of the local v2 installation.
        EXPECT_EQ(VersionContorller::versionStr, "2.000");  // the local set's
        EXPECT_EQ(restest::ReadFile(LocalVersionFile()), before);
        EXPECT_EQ(WritableFiles(), filesBefore);
        EXPECT_FALSE(fs::exists(root / "evil"));
    }
}
