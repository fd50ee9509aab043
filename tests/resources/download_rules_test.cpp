// How downloads behave over time and space: a transfer fails on silence rather than on its length,
// package files go straight to disk hashed on the way, a song downloaded on demand stays downloaded,
// a song's packages do not wait behind icons, and a start re-reads only files that changed.
#include "resources/DownloadFixture.h"
#include "resources/FileHashMemo.h"
#include "resources/ResourceDownloadHelper.h"
#include "resources/SongDownloadCheck.h"

using engine::LogLevel;
using game::AssetItem;
using game::FileHashMemo;
using game::VersionContorller;
using Fault = restest::LocalHttpServer::Fault;

TEST_F(DownloadTest, ATaskFailsOnSilenceNotOnALongTransfer) {
    restest::WriteFile(server / "slow", std::string(4000, 's'));
    restest::WriteFile(server / "silent", "never sent");
    StartServer();
    // 16 pieces 150 ms apart: 2.4 s in all, more than the 1 s limit, but never 1 s without a byte.
    http->SetFault("/slow", Fault::Trickle);
    auto slow = VersionContorller::DownloadTask::Create(http->base() + "/slow", 1, 1);
    slow->Start();
    ASSERT_TRUE(RunUntil([&] { return slow->isDone; }));
    EXPECT_EQ(slow->error, "");
    EXPECT_EQ(slow->data, std::string(4000, 's'));

    http->SetFault("/silent", Fault::NoAnswer);
    auto silent = VersionContorller::DownloadTask::Create(http->base() + "/silent", 2, 1);
    silent->Start();
    ASSERT_TRUE(RunUntil([&] { return silent->isDone; }));
    EXPECT_EQ(silent->error, "No data received for 1 seconds");
    EXPECT_EQ(http->CountOf("/silent"), 2) << "every attempt stays";
}

TEST_F(DownloadTest, FileDownloadsGoStraightToDiskHashedOnTheWay) {
    std::string body(3u << 20, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 131u) >> 7);
    const std::string hash = game::Md5Hex(body);
    restest::WriteFile(server / hash, body);
    StartServer();
    const fs::path target = LocalFile("Art/big");
    auto task = VersionContorller::DownloadTask::Create(http->base() + "/" + hash);
    task->expectedHash = hash;
    task->savePath = target.string();
    task->Start();
    ASSERT_TRUE(RunUntil([&] { return task->isDone; }));
    EXPECT_EQ(task->error, "");
    EXPECT_TRUE(task->data.empty()) << "the body is not held in memory";
    EXPECT_EQ(task->hash, hash);
    EXPECT_EQ(restest::ReadFile(target), body);
    EXPECT_FALSE(AnyPartFile());

    // Damaged bytes: every attempt is refused and the good file stays as it was.
    http->SetFault("/" + hash, Fault::Corrupt);
    restest::WriteFile(target, "good old file");
    auto damaged = VersionContorller::DownloadTask::Create(http->base() + "/" + hash);
    damaged->expectedHash = hash;
    damaged->savePath = target.string();
    damaged->Start();
    ASSERT_TRUE(RunUntil([&] { return damaged->isDone; }));
    EXPECT_EQ(damaged->error.rfind("Content hash mismatch: expected " + hash, 0), 0u) << damaged->error;
    EXPECT_EQ(restest::ReadFile(target), "good old file");
    EXPECT_FALSE(AnyPartFile());
}

// A song downloaded on demand while the device's version file does not list it (here: the version
// file is gone, so the shipped set stands in for it, and the check fetches nothing at start, so it
// writes no version file either). At the next launch the files on disk are recognised by their
// hashes: nothing is fetched, and a server that then fails to deliver them does not keep the song
// from being played.
TEST_F(DownloadTest, ASongDownloadedOnDemandStaysDownloaded) {
    FreshInstallOfV2();
    int loaded = 0;
    game::BResources::Load(writable.string(), [&] { ++loaded; });
    Frames(2);
    ASSERT_EQ(loaded, 1);
    game::SongDownloadCheck songs;
    ASSERT_TRUE(songs.NeedDownload("Music/Music_Song1"));
    std::vector<float> progress;
    songs.Download("Music/Music_Song1", [&](float p) { progress.push_back(p); }, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !progress.empty() && progress.back() >= 1.0f; }));
    Frames(2);
    auto icon = ItemFor(v2(), "Icon/Song1");
    auto pack = ItemFor(v2(), "Music/Music_Song1");
    for (auto* item : {&icon, &pack}) http->SetFault(PackageUrl("2.000", item->HashName), Fault::ServerError);
    fs::remove(LocalVersionFile());

    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        VersionContorller::ResetForTests();
        http->ClearRequests();
        engine::LogCapture cap;
        auto check = RunCheck(http->base());
        EXPECT_TRUE(check.errors.empty());
        EXPECT_EQ(check.progress, (std::vector<std::pair<int, int>>{{1, 1}}));
        EXPECT_TRUE(VersionContorller::needDownloadList.empty());
        for (auto* item : {&icon, &pack}) EXPECT_TRUE(cap.Contains(LogLevel::Info, "文件已存在无需下载:" + item->LocalPath));
        EXPECT_EQ(http->Requests(), std::vector<std::string>{"/Android/Android_VersionConfig.json"});
        EXPECT_FALSE(songs.NeedDownload("Music/Music_Song1"));
    }
}

// Two icons whose server never answers are queued before the song is pressed: the song's package is
// asked for at once, and the icons are served again after it.
TEST_F(DownloadTest, ASongGoesAheadOfStalledIcons) {
    FreshInstallOfV2();
    auto pack = ItemFor(v2(), "Music/Music_Song1");
    const AssetItem iconA{"0123456789abcdef0123456789abcdef", "Art/IconA", false};
    const AssetItem iconB{"fedcba9876543210fedcba9876543210", "Art/IconB", false};
    for (const AssetItem* icon : {&iconA, &iconB}) {
        VersionContorller::needDownloadList.push_back(*icon);
        http->SetFault(PackageUrl("2.000", icon->HashName), Fault::NoAnswer);
    }
    std::vector<std::string> iconErrors;
    auto iconError = [&](const std::string& e) { iconErrors.push_back(e); };
    VersionContorller::Download("Icon/A", {iconA}, nullptr, iconError, true);
    VersionContorller::Download("Icon/B", {iconB}, nullptr, iconError, true);
    ASSERT_TRUE(RunUntil([&] { return http->CountOf(PackageUrl("2.000", iconA.HashName)) == 1; }));
    float song = 0;
    std::vector<std::string> songErrors;
    VersionContorller::Download("Music/Music_Song1", {pack}, [&](float p) { song = p; },
                                [&](const std::string& e) { songErrors.push_back(e); }, true);
    ASSERT_TRUE(RunUntil([&] { return song >= 1.0f || !songErrors.empty(); }));
    EXPECT_TRUE(songErrors.empty());
    EXPECT_TRUE(iconErrors.empty()) << "the icon gave way; it did not fail";
    const auto requests = http->Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[1], PackageUrl("2.000", pack.HashName)) << "the song's package came right after the first icon";
    EXPECT_EQ(VersionContorller::curDownloadList.size(), 3u);
    EXPECT_EQ(VersionContorller::curDownloadList[0]->id, "Music/Music_Song1");
    EXPECT_EQ(VersionContorller::curDownloadList[1]->id, "Icon/A") << "served again next";
    EXPECT_EQ(VersionContorller::curDownloadList[2]->id, "Icon/B");
}

TEST_F(DownloadTest, AStartReadsOnlyTheFilesThatChanged) {
    FreshInstallOfV2();
    VersionContorller::ResetForTests();
    auto check = RunCheck(http->base());
    EXPECT_TRUE(check.errors.empty());
    EXPECT_EQ(FileHashMemo::FilesHashed(), 0) << "every downloaded file was hashed while it arrived";

    // A file changed behind the game's back (same size, other bytes) is read again, and only that one.
    auto news = ItemFor(v2(), "Extra/News");
    const std::string bytes = restest::ReadFile(LocalFile(news.LocalPath));
    restest::WriteFile(LocalFile(news.LocalPath), std::string(bytes.size(), 'x'));
    fs::last_write_time(LocalFile(news.LocalPath), fs::file_time_type::clock::now() + std::chrono::seconds(5));
    VersionContorller::ResetForTests();
    engine::LogCapture cap;
    check = RunCheck(http->base());
    EXPECT_TRUE(check.errors.empty());
    EXPECT_EQ(FileHashMemo::FilesHashed(), 1);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "文件校验失败需要下载:" + news.LocalPath));
    EXPECT_EQ(restest::ReadFile(LocalFile(news.LocalPath)), bytes) << "fetched again";
}
