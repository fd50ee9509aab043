// The player's own songs in the running game, through the SDL backend offscreen: a MIDI file dropped
// onto the window becomes a song at the end of the list (title and composer shown, scrolled into view,
// drawn on the picture), a file that is not MIDI is refused in a window, and the entry's remove button
// asks first, then takes the song's package, row and record away. Every action is a real SDL event.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "MidiFixture.h"
#include "support/SdlFlow.h"
#include "game/Config.h"
#include "game/GameMain.h"
#include "game/GameRoot.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Button.h"
#include "engine/render/Camera.h"
#include "engine/render/Text.h"
#include "engine/render/VerticalLayoutGroup.h"
#include "engine/system/Paths.h"
#include "progress/Models.h"
#include "progress/PlayerDataMgr.h"
#include "resources/BResources.h"
#include "tables/TableMgr.h"
#include "ui/windows/ConfirmUI.h"
#include "ui/windows/MainUI.h"
#include "ui/windows/SongUI.h"
#include "ui/windows/TipsUI.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/WarningUI.h"

namespace {

namespace fs = std::filesystem;

class ImportSdl : public ::testing::Test, public sdlflow::SdlDriver {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tiles-import-sdl-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "in");
        engine::Paths::SetPersistentDataPath((dir / "data").string());
        engine::Paths::SetContentPath(TILES_SOURCE_DIR "/content");
        game::BResources::Reset();
        game::Models::ResetInstanceForTests();
        game::Models::SetPersistentDataPath((dir / "data").string());
        engine::SdlOptions opt;
        opt.windowWidth = 720;
        opt.windowHeight = 1280;
        opt.software = true;
        Open(opt);
        if (HasFatalFailure()) return;
        // Two frames after each half of a click, so what a click opens or closes has settled when the test looks.
        framesPerEvent = 2;
        game::RegisterGameComponents();
        game::RegisterGameScenes();
        auto* root = engine::GameObject::Create("GameMain");
        root->AddComponent<game::Config>()->ArtRoot = game::AssetLoadPath::StreamingAsset;
        root->AddComponent<game::GameMain>();
    }
    void TearDown() override {
        Close();
        game::BResources::Reset();
        game::Models::ResetInstanceForTests();
        engine::Paths::Reset();
        fs::remove_all(dir);
    }

    static game::UIMgr& Ui() { return *game::UIMgr::singleton(); }
    static game::MainUI* List() { return game::UIMgr::singleton() ? Ui().FindUIObject<game::MainUI>("MainUI") : nullptr; }
    static game::SongUI* Entry(int id) {
        game::MainUI* main = List();
        if (!main || !main->songRoot) return nullptr;
        std::vector<game::SongUI*> entries;
        main->songRoot->gameObject()->GetComponentsInChildren(entries, true);
        for (auto* e : entries)
            if (e->musicRes && e->musicRes->id == id && !e->gameObject()->IsDestroying()) return e;
        return nullptr;
    }
    void Drop(const fs::path& file) {
        SDL_Event e{};
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(file.string().c_str());  // the game frees it, as SDL's own drops
        Push(e);
    }
    void Click(engine::GameObject& target) { SdlDriver::Click(&target, target.name); }

    fs::path dir;
};

TEST_F(ImportSdl, ADroppedFileIsASongInTheListUntilThePlayerRemovesIt) {
    // A returning player reaches the song list.
    ASSERT_TRUE(RunUntil([] { return game::TableMgr::singleton() && game::TableMgr::singleton()->MusicTable.GetItemByID(1); }, 120));
    ASSERT_TRUE(game::PlayerDataMgr::singleton()->EnterStage(1));
    ASSERT_TRUE(RunUntil([] { return List() != nullptr; }, 300)) << engine::SceneManager::ActiveSceneName();
    const size_t shipped = game::TableMgr::singleton()->MusicTable.Items().size();

    // A file that is not MIDI: a window says why, and nothing is written.
    const fs::path text = dir / "in" / "notes.mid";
    std::ofstream(text) << "shopping list\n";
    Drop(text);
    ASSERT_TRUE(RunUntil([] { return Ui().FindUIObject<game::WarningUI>("WarningUI") != nullptr; }, 3000));
    auto* warning = Ui().FindUIObject<game::WarningUI>("WarningUI");
    EXPECT_EQ(warning->warningTxt->text(), "Not imported:\nnotes.mid: it is not a MIDI file");
    EXPECT_FALSE(fs::exists(dir / "data" / "LocalSongs"));
    Click(*warning->closeBtn->gameObject());
    ASSERT_TRUE(RunUntil([] { return Ui().FindUIObject<game::WarningUI>("WarningUI") == nullptr; }, 10));

    // A MIDI file: the list opens again with the song at its end, scrolled to it.
    songimporttest::MidiSketch sketch = songimporttest::TwoTrackSong(12);
    sketch.title = "Evening Song";
    ASSERT_TRUE(songimporttest::WriteMidi(dir / "in" / "evening.mid", sketch));
    Drop(dir / "in" / "evening.mid");
    ASSERT_TRUE(RunUntil([] { return Entry(10000) != nullptr; }, 6000)) << "the import did not reach the list";
    eng->Frame();
    eng->Frame();
    game::SongUI* mine = Entry(10000);
    ASSERT_TRUE(mine);
    EXPECT_EQ(game::TableMgr::singleton()->MusicTable.Items().size(), shipped + 1);
    EXPECT_EQ(mine->nameTxt->text(), "Evening Song");
    EXPECT_EQ(mine->singerTxt->text(), "Unknown");
    EXPECT_EQ(mine->Action(), game::SongUI::StartAction::Normal) << "open to play";
    ASSERT_TRUE(mine->removeBtn);
    EXPECT_TRUE(mine->removeBtn->gameObject()->activeInHierarchy());
    ASSERT_TRUE(Entry(1));
    EXPECT_FALSE(Entry(1)->removeBtn->gameObject()->activeSelf()) << "shipped songs cannot be removed";

    // The picture, once the "Added" toast has gone: the title is drawn inside the screen, over the
    // entry's card.
    ASSERT_TRUE(game::TipsUI::Instance() && game::TipsUI::Instance()->IsShown()) << "no word that the song was added";
    ASSERT_TRUE(RunUntil([] { return !game::TipsUI::Instance()->IsShown(); }, 600));
    eng->Frame();
    const engine::DrawList& drawn = eng->lastDrawList();
    const engine::DrawCommand* title = nullptr;
    for (const auto& c : drawn.commands)
        if (c.kind == engine::DrawKind::Text && c.text == "Evening Song") title = &c;
    ASSERT_TRUE(title) << "the title was not drawn";
    for (const auto& corner : title->corners) {
        EXPECT_GE(corner.x, 0.0f);
        EXPECT_LE(corner.x, 720.0f);
        EXPECT_GE(corner.y, 0.0f);
        EXPECT_LE(corner.y, 1280.0f) << "the list is scrolled to the new song";
    }
    const fs::path png = dir / "list.png";
    ASSERT_TRUE(sdl->SaveScreenshot(png.string()));
    if (const char* keep = std::getenv("TILES_UI_PICTURES")) {
        fs::create_directories(keep);
        fs::copy_file(png, fs::path(keep) / "ImportedSongInList.png", fs::copy_options::overwrite_existing);
    }
    SDL_Surface* picture = IMG_Load(png.string().c_str());
    ASSERT_TRUE(picture) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(picture);
    ASSERT_TRUE(rgba);
    // Pixels of the title's box (the picture's rows run from the top): letters differ from the card.
    int bright = 0, dark = 0;
    const int x0 = static_cast<int>(title->corners[0].x), x1 = static_cast<int>(title->corners[2].x);
    const int y0 = 1280 - static_cast<int>(title->corners[2].y), y1 = 1280 - static_cast<int>(title->corners[0].y);
    for (int y = std::max(0, y0); y < std::min(rgba->h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(rgba->w, x1); ++x) {
            const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
            (p[0] + p[1] + p[2] > 600 ? bright : dark)++;
        }
    SDL_FreeSurface(rgba);
    EXPECT_GT(bright, 50) << "white letters of the title";
    EXPECT_GT(dark, 50) << "the card around them";

    // The song gets a record; the remove button asks first, and keeping it keeps everything.
    game::StageData& record = game::PlayerDataMgr::singleton()->DB().stageDatas[10000];
    record.stageID = 10000;
    record.maxScore = 321;
    Click(*mine->removeBtn->gameObject());
    auto* confirm = Ui().FindUIObject<game::ConfirmUI>("ConfirmUI");
    ASSERT_TRUE(confirm) << "no question before removing";
    EXPECT_EQ(confirm->questionTxt->text(), "Remove \u201cEvening Song\u201d?\nIts best score and medals go with it.");
    Click(*confirm->keepBtn->gameObject());
    EXPECT_EQ(Ui().FindUIObject<game::ConfirmUI>("ConfirmUI"), nullptr);
    EXPECT_TRUE(Entry(10000));
    EXPECT_TRUE(fs::exists(dir / "data/LocalSongs/10000/song.pack"));

    // Removing takes the package, the row and the record; the shipped songs stay.
    Click(*Entry(10000)->removeBtn->gameObject());
    confirm = Ui().FindUIObject<game::ConfirmUI>("ConfirmUI");
    ASSERT_TRUE(confirm);
    Click(*confirm->actionBtn->gameObject());
    ASSERT_TRUE(RunUntil([] { return List() && Entry(10000) == nullptr && Entry(1) != nullptr; }, 10));
    EXPECT_EQ(game::TableMgr::singleton()->MusicTable.GetItemByID(10000), nullptr);
    EXPECT_EQ(game::TableMgr::singleton()->MusicTable.Items().size(), shipped);
    EXPECT_FALSE(fs::exists(dir / "data/LocalSongs/10000"));
    EXPECT_EQ(game::PlayerDataMgr::singleton()->GetStageData(10000), nullptr);
    // The save written at the next frame no longer has it.
    eng->Frame();
    game::Models::Instance().WaitForSaves();
    game::Models restarted((dir / "data").string());
    ASSERT_TRUE(restarted.LoadFromFile());
    EXPECT_FALSE(restarted.GetPlayerData().stageDatas.Contains(10000));
    EXPECT_TRUE(restarted.GetPlayerData().stageDatas.Contains(1));
}

}  // namespace
