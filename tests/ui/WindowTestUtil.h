/*
 * Prepares the headless game that window tests run in and records the service calls those windows
 * make. SetUp loads the song table before it creates the player and the window root, then installs
 * `services`, so requests from windows end up in its vectors. A test opens windows through `ui`,
 * moves time on with Step, seeds progress with Record and delivers an advert's outcome through
 * Answer. TearDown takes the services away first and then destroys the managers in the reverse of
 * their creation order.
 */
#pragma once
// A headless engine with the game's window templates and the services windows use: the resource
// cache and set, the window manager, the song table and a fresh player.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineFixture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderComponents.h"
#include "progress/Models.h"
#include "progress/PlayerDataMgr.h"
#include "resources/ResLoadMgr.h"
#include "resources/ResourceMgr.h"
#include "tables/TableMgr.h"
#include "ui/windows/RegisterUiComponents.h"
#include "ui/windows/RegisterWindowComponents.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/UiServices.h"

// Records what the windows ask of the outside world; the test answers the advert by hand.
class FakeUiServices : public game::IUiServices {
public:
    // The defaulted comparison lets a test match one call, or a whole vector of calls in order,
    // with a single EXPECT_EQ. The two push reports have no level and store 0.
    struct Report {
        std::string kind;
        int level;
        std::string type;
        bool operator==(const Report&) const = default;
    };
    std::vector<int> videoScenes;
    std::function<void(game::AdsState)> videoCallback;
    std::vector<Report> reports;
    game::BattleCmdManager* commands = nullptr;
    int enterGame = 0;
    std::vector<std::string> needDownload;
    std::vector<std::string> downloads;
    std::function<void(float)> lastProgress;

    // Nothing is answered here. Only the latest callback is kept, so a second request before
    // Answer replaces the first, while videoScenes lists both.
    void ShowRewardVideoAD(int scene, std::function<void(game::AdsState)> cb) override {
        videoScenes.push_back(scene);
        videoCallback = std::move(cb);
    }
    void Answer(game::AdsState s) {
        // Calls a copy, because the callback may request another advert and so assign
        // videoCallback while it is still running. The stored one is not cleared: a second Answer
        // calls it again, and an Answer before any request does nothing.
        auto cb = videoCallback;
        if (cb) cb(s);
    }
    void ReportClickBtn(int level, const std::string& type) override { reports.push_back({"click", level, type}); }
    void ReportLevelRevive(int level, const std::string& type) override { reports.push_back({"revive", level, type}); }
    void ReportADFinish(int level, const std::string& type) override { reports.push_back({"adFinish", level, type}); }
    void ReportInternalPushShow(const std::string& scene) override { reports.push_back({"pushShow", 0, scene}); }
    void ReportInternalPushClick(const std::string& scene) override { reports.push_back({"pushClick", 0, scene}); }
    bool CheckNeedDownload(const std::string& path) override {
        for (auto& p : needDownload)
            if (p == path) return true;
        return false;
    }
    // The last callback is dropped and never called; a test can only report progress, through
    // lastProgress.
    void StartDownload(const std::string& path, std::function<void(float)> p, std::function<void(const std::string&)>) override {
        downloads.push_back(path);
        lastProgress = std::move(p);
    }
    std::shared_ptr<engine::AudioClip> LoadClip(const std::string&) override { return nullptr; }
    std::shared_ptr<engine::Texture> LoadTexture(const std::string&) override { return nullptr; }
    game::BattleCmdManager* BattleCommands() override { return commands; }
    void EnterGame() override { ++enterGame; }
};

class WindowTest : public EngineTest {
protected:
    // Songs of every open type, in this order: None, Gold 100, Vedio, Random, Star 3, VedioOnce, Crown 2.
    static constexpr const char* MUSIC =
        "id\tname\topen_type\topen_value\tsinger\tbasebeat\n"
        "int\tstring\tint\tint\tstring\tfloat\n"
        "id\tname\ttype\tvalue\tsinger\tbeat\n"
        "1\tFirst\t0\t0\tAnna\t1\n"
        "2\tGolden\t2\t100\tBen\t1\n"
        "3\tVideo\t1\t0\tCara\t1\n"
        "4\tRandom\t3\t0\tDan\t1\n"
        "5\tStarry\t4\t3\tEve\t1\n"
        "6\tOnce\t5\t0\tFay\t1\n"
        "7\tCrowned\t6\t2\tGus\t1\n";

    void SetUp() override {
        EngineTest::SetUp();
        engine::Paths::SetContentPath(TILES_SOURCE_DIR "/content");
        engine::RegisterEngineComponents();
        game::RegisterUiComponents();
        game::RegisterWindowComponents();
        game::Models::ResetInstanceForTests();
        game::Models::SetPersistentDataPath((dataDir / "save").string());
        resLoad = std::make_unique<game::ResLoadMgr>();
        resources = std::make_unique<game::ResourceMgr>();
        tables = std::make_unique<game::TableMgr>();
        // The first three lines of MUSIC are column names, types and labels; songs start at the
        // fourth. Tests that choose a next song rely on the order of these rows.
        ASSERT_TRUE(tables->MusicTable.ReadFromString("Table/Music", MUSIC, false));
        player = std::make_unique<game::PlayerDataMgr>();
        player->Init();
        ui = std::make_unique<game::UIMgr>();
        game::UiServices::Set(&services);
        for (const char* scene : {"EmptyScene", "BattleScene", "MainScene"})
            engine::SceneManager::RegisterScene(scene, [](engine::Scene&) {});
    }
    void TearDown() override {
        // UiServices was given a plain pointer to a member of this fixture, so it must be cleared
        // before the fixture is destroyed.
        game::UiServices::Set(nullptr);
        ui.reset();
        player.reset();
        tables.reset();
        resources.reset();
        resLoad.reset();
        game::Models::ResetInstanceForTests();
        EngineTest::TearDown();
    }
    // One frame of the game: the engine's frame, with the root's window step in it.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            eng->Frame();
            ui->Update();
        }
    }
    // Opens the stage first so that there is a record to fill in. Each call writes all four
    // fields, defaults included: Record(6, 6) after a call with a score of 777 puts maxScore back
    // to 0.
    game::StageData& Record(int id, int stars, bool unlock = false, int enterTimes = 1, int maxScore = 0) {
        player->StageOpen(id);
        game::StageData* s = player->GetStageData(id);
        s->isUnlock = unlock;
        s->stars = stars;
        s->enterTimes = enterTimes;
        s->maxScore = maxScore;
        return *s;
    }

    FakeUiServices services;
    std::unique_ptr<game::ResLoadMgr> resLoad;
    std::unique_ptr<game::ResourceMgr> resources;
    std::unique_ptr<game::TableMgr> tables;
    std::unique_ptr<game::PlayerDataMgr> player;
    std::unique_ptr<game::UIMgr> ui;
};
