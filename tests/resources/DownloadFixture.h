/*
 * Packages built once per suite are laid out as a shipped folder and a served folder, and the
 * version check then runs between them over loopback. Set-up ships v1 and leaves the server side
 * empty, so a test calls Publish and StartServer before RunCheck. RunCheck starts the check, ticks
 * the engine until the callbacks report an end, and hands back what they collected. The built sets
 * are shared by the whole suite and are copied from, while the shipped, server and writable
 * folders are made anew for a test.
 */
#pragma once
// The version check against a local file server. Three resource sets are built once with the package
// tool: v1 ships with the game (two tables), v2 is on the server (one table changed, a start-up text
// added, a song pack and its icon marked for download on demand), v3 changes the other table.
#include <chrono>
#include <cstdlib>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/net/WebRequest.h"
#include "engine/system/Device.h"
#include "resources/AssetConfig.h"
#include "resources/LocalHttpServer.h"
#include "resources/ResourcesFixture.h"
#include "resources/VersionContorller.h"

namespace fs = std::filesystem;

class DownloadTest : public ResourcesTest {
protected:
    static void SetUpTestSuite() {
        // The process id keeps two test processes running at once out of each other's build
        // folder.
        suite = fs::temp_directory_path() / ("tiles-download-" + std::to_string(::getpid()));
        fs::remove_all(suite);
        auto src = suite / "src";
        using restest::WriteFile;
        WriteFile(src / "t1/Music.txt", "music v1");
        WriteFile(src / "t1/Judge.txt", "judge v1");
        WriteFile(src / "t2/Music.txt", "music v2");
        WriteFile(src / "t2/Judge.txt", "judge v1");
        WriteFile(src / "t3/Music.txt", "music v2");
        WriteFile(src / "t3/Judge.txt", "judge v3");
        WriteFile(src / "extra/News.txt", "news of v2");
        WriteFile(src / "song/package.json", R"({"depend": ["Icon/Song1"]})");
        WriteFile(src / "song/Music_Song1.json", R"({"root": {"name": "Music_Song1"}})");
        WriteFile(src / "song/Song1.bytes", std::string(40000, 's'));
        WriteFile(src / "icon/Song1.bytes", "icon of song 1");
        // The single quotes reach the shell and stop it from expanding the * patterns against real
        // folders.
        std::string extra = " --art " + (src / "extra").string() + "=Extra --art " + (src / "song").string() +
                            "=Music --art " + (src / "icon").string() + "=Icon --on-demand 'Music/*' --on-demand 'Icon/*'";
        // v1 gets no `extra`, so the news text, the song and the icon are new to a device that
        // ships with it.
        Build(v1(), "--version 1.0 --art " + (src / "t1").string() + "=Table");
        Build(v2(), "--version 2.0 --art " + (src / "t2").string() + "=Table" + extra);
        Build(v3(), "--version 3.0 --art " + (src / "t3").string() + "=Table" + extra);
    }
    static void TearDownTestSuite() { fs::remove_all(suite); }
    static fs::path v1() { return suite / "v1"; }
    static fs::path v2() { return suite / "v2"; }
    static fs::path v3() { return suite / "v3"; }
    static void Build(const fs::path& out, const std::string& args) {
        std::string cmd = "python3 " TILES_SOURCE_DIR "/tools/package/build_packages.py --out " + out.string() + " " + args +
                          " > /dev/null";
        // ASSERT needs a void function and leaves only this one; the caller goes on to its next
        // statement.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    void SetUp() override {
        // The base goes first because `content`, `root` and `writable` are set there and the paths
        // below are built from them.
        ResourcesTest::SetUp();
        ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        game::VersionContorller::ResetForTests();
        game::BResources::Reset();
        shipped = content / "StreamingAssets";
        server = root / "server";
        Ship(v1());
    }
    void TearDown() override {
        engine::WebRequest::AbortAll();  // no callback of this test may run in the next one
        // Joins the server thread before the base deletes `root`, which holds the folder being
        // served.
        http.reset();
        game::VersionContorller::ResetForTests();
        engine::Device::ResetForTests();
        ResourcesTest::TearDown();
    }

    void Ship(const fs::path& built) {
        // Clearing first means nothing of an earlier set stays behind when a test ships a second
        // one.
        fs::remove_all(shipped);
        // The recursive copy makes just the last folder level itself, so the parents must exist.
        fs::create_directories(shipped);
        fs::copy(built / "Android", shipped / "Android", fs::copy_options::recursive);
    }
    // The server layout: the version file, and every package file under the version's folder by hash.
    void Publish(const fs::path& built, const std::string& versionText) {
        // Drops the folders of earlier versions too: after publishing v3, a request for a v2
        // package gets a 404.
        fs::remove_all(server / "Android");
        fs::create_directories(server / "Android" / versionText);
        fs::copy_file(built / "Android/Android_VersionConfig.json", server / "Android/Android_VersionConfig.json");
        // Two items with the same hash land on the same name, and overwrite_existing lets the
        // second copy pass instead of throwing.
        for (const auto& item : Items(built))
            fs::copy_file(built / "Android" / item.LocalPath, server / "Android" / versionText / item.HashName,
                          fs::copy_options::overwrite_existing);
    }
    void StartServer() {
        http = std::make_unique<restest::LocalHttpServer>(server);
        ASSERT_TRUE(http->ok());
    }

    static std::vector<game::AssetItem> Items(const fs::path& built) {
        auto config = game::AssetConfig::Parse(restest::ReadFile(built / "Android/Android_VersionConfig.json"), "test");
        // A config that does not parse gives an empty list, so callers that take an element need a
        // good build.
        return config ? config->Assets : std::vector<game::AssetItem>{};
    }
    // The item of `built` whose package holds the asset file name `member` (or the manifest).
    static game::AssetItem ItemFor(const fs::path& built, const std::string& assetName) {
        // The manifest is taken to be the first item of the version config; front() needs a list
        // that is not empty.
        if (assetName == "Config") return Items(built).front();
        auto manifest = nlohmann::json::parse(restest::ReadFile(built / "Android/Art/Config.json"));
        for (auto& e : manifest)
            if (e["Name"] == assetName) {
                // An asset without a package of its own is stored under its own hash. With Package
                // "" and Hash "ab" the item named "ab" is sought; with Package "cd" it is "cd".
                std::string key = e["Package"].get<std::string>().empty() ? e["Hash"].get<std::string>() : e["Package"].get<std::string>();
                for (auto& item : Items(built))
                    if (item.HashName == key) return item;
            }
        // A function that returns a value cannot use ASSERT, so the test is marked failed and goes
        // on with an empty item.
        ADD_FAILURE() << "no package for " << assetName;
        return {};
    }

    // Tests the condition before the first frame, so one that already holds costs no frame.
    // Returns false on timeout and leaves the reporting to the caller.
    bool RunUntil(const std::function<bool()>& done, double seconds = 30) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            eng->Frame();
            // The short sleep gives the server thread and the transfers time to move on between
            // frames.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    struct Check {
        std::vector<std::pair<int, int>> progress;
        std::vector<std::string> errors;
        bool Finished() const {
            // Ends on an error or when the last report has done equal to total: (1, 3) goes on,
            // (3, 3) ends, and so does (0, 0), where nothing had to be fetched.
            return !errors.empty() || (!progress.empty() && progress.back().first == progress.back().second);
        }
    };
    Check RunCheck(const std::string& serverBase) {
        // Shared with both callbacks, so one that fires after this function has returned still
        // writes to live memory.
        auto check = std::make_shared<Check>();
        game::VersionContorller::Start(
            serverBase, shipped.string(), writable.string(),
            [check](int done, int total) { check->progress.emplace_back(done, total); },
            [check](const std::string& e) { check->errors.push_back(e); });
        EXPECT_TRUE(RunUntil([check] { return check->Finished(); })) << "the check never finished";
        Frames(3);  // nothing more may arrive after the end
        // Returns a copy, which later callbacks cannot change.
        return *check;
    }
    // The first start on an empty device against v2.
    void FreshInstallOfV2() {
        Publish(v2(), "2.000");
        StartServer();
        auto check = RunCheck(http->base());
        ASSERT_TRUE(check.errors.empty());
        // Forgets the requests of the install, so that a test counts what comes after it.
        http->ClearRequests();
    }

    fs::path LocalFile(const std::string& localPath) const { return writable / "Android" / localPath; }
    fs::path LocalVersionFile() const { return writable / "Android/Android_VersionConfig.json"; }
    // Matches the layout made by Publish and the form in which the server logs paths, so the
    // result fits SetFault and CountOf.
    std::string PackageUrl(const std::string& versionText, const std::string& hash) const {
        return "/Android/" + versionText + "/" + hash;
    }
    // Every file below the writable folder, as relative paths.
    std::vector<std::string> WritableFiles() const {
        std::vector<std::string> out;
        if (!fs::exists(writable)) return out;
        for (auto& e : fs::recursive_directory_iterator(writable))
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), writable).string());
        // Directory iteration has no fixed order; sorting makes two listings comparable.
        std::sort(out.begin(), out.end());
        return out;
    }
    bool AnyPartFile() const {
        for (auto& f : WritableFiles())
            if (f.size() > 5 && f.substr(f.size() - 5) == ".part") return true;
        return false;
    }

    // Set in SetUpTestSuite and read by v1(), v2() and v3(), so those are of use only after it has
    // run.
    static inline fs::path suite;
    fs::path shipped, server;
    std::unique_ptr<restest::LocalHttpServer> http;
};
