// Practice as a player reaches it in the real window (offscreen SDL, no sound device, a simulated
// clock), through SDL mouse and key events only: the Practice button on an unlocked song's row (none
// on a locked one), the choice of 0.75x and two thirds, a run with a wrong tap and missed tiles that
// goes on to the song's end, the result window that says it was practice, and a data folder whose
// saves and history are byte for byte what they were. With TILES_UI_PICTURES=<folder> the choice and
// the result are kept there as pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "battle/BattleMainController.h"
#include "battle/BattleNodeBase.h"
#include "battle/BattleRunController.h"
#include "battle/BattleScoreCollector.h"
#include "battle/PlayHistory.h"
#include "engine/render/Button.h"
#include "engine/render/Text.h"
#include "progress/PlayerDataMgr.h"
#include "progress/StageData.h"
#include "support/GameFlow.h"
#include "ui/windows/BattleEndUI.h"
#include "ui/windows/PracticeUI.h"

using namespace game;
using namespace sdlflow;
namespace fs = std::filesystem;

namespace {

class PracticeFlowTest : public GameFlowTest {
protected:
    // A player who has played song 1, so the game opens on the song list.
    void SeedSave() {
        SaveAPlayerWhoFinishedSongOne(50);
        if (HasFatalFailure()) return;
        // A history line from that play, so a line appended would show.
        std::ofstream(dataDir / PlayHistory::FILE_NAME) << R"({"time":"2026-12-24T10:00:00Z","songId":1,"song":"TwinkleStar"})" << '\n';
    }
    // The saves, their backup and the history, as bytes (a missing file as "-").
    std::map<std::string, std::string> Kept() const {
        std::map<std::string, std::string> files;
        for (const char* name : {"op.d0", "op.d1", PlayHistory::FILE_NAME}) {
            std::ifstream in(dataDir / name, std::ios::binary);
            std::stringstream bytes;
            if (in) bytes << in.rdbuf();
            files[name] = in ? bytes.str() : "-";
        }
        return files;
    }
    void Picture(const std::string& name) {
        const char* dir = std::getenv("TILES_UI_PICTURES");
        if (!dir) return;
        fs::create_directories(dir);
        Frame();
        EXPECT_TRUE(sdl->SaveScreenshot(std::string(dir) + "/" + name + ".png"));
    }
    static engine::GameObject* PracticeButton(int songId) {
        SongUI* row = SongEntry(songId);
        return row && row->practiceBtn ? row->practiceBtn->gameObject() : nullptr;
    }
};

TEST_F(PracticeFlowTest, FromASongsRowAtThreeQuartersFromTwoThirdsToItsResultKeepingNothing) {
    SeedSave();
    Launch();
    ASSERT_TRUE(RunUntil([] { return InScene("MainScene") && WindowOpen("MainUI"); }, 60 * 30))
        << "scene " << engine::SceneManager::ActiveSceneName();
    ASSERT_NO_FATAL_FAILURE(CloseNewSongsIfShown());
    Frames(10);
    const std::map<std::string, std::string> before = Kept();
    ASSERT_NE(before.at("op.d0"), "-");

    // A song still to pay for offers no practice; an open one does.
    ASSERT_NE(SongEntry(4), nullptr);
    ASSERT_EQ(SongEntry(4)->Action(), SongUI::StartAction::Gold);
    EXPECT_TRUE(PracticeButton(4) == nullptr || !PracticeButton(4)->activeInHierarchy()) << "practice on a locked song";
    Picture("SongList");
    Click(PracticeButton(2), "Practice of song 2");
    ASSERT_TRUE(RunUntil([] { return WindowOpen("PracticeUI"); }, 10));
    Click(Part("PracticeUI", "Panel/Speed1"), "0.75x");
    Click(Part("PracticeUI", "Panel/From2"), "2/3");
    auto* choice = UIMgr::singleton()->FindUIObject<PracticeUI>("PracticeUI");
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->Choice(), (PracticeSettings{0.75f, 2}));
    Picture("PracticeUI");
    Click(Part("PracticeUI", "Panel/PlayBtn"), "Play");

    ASSERT_NO_FATAL_FAILURE(WaitForTheStartTile());
    BattleMainController* battle = Battle();
    ASSERT_TRUE(battle->practice);
    EXPECT_EQ(*battle->practice, (PracticeSettings{0.75f, 2}));
    EXPECT_EQ(battle->playSpeed, 0.75f);
    EXPECT_GT(battle->musicStartSample, 0.0) << "the music starts two thirds in";
    EXPECT_EQ(PlayerDataMgr::singleton()->PlayMusicID, 2);
    engine::GameObject* card = Part("BattleStartUI", "");
    ASSERT_NE(card, nullptr);
    bool said = false;
    std::function<void(engine::GameObject*)> look = [&](engine::GameObject* at) {
        if (auto* t = at->GetComponent<engine::Text>(); t && t->text().rfind("Practice 0.75\u00d7 from 2/3", 0) == 0) said = true;
        for (const auto& child : at->children()) look(child.get());
    };
    look(card);
    EXPECT_TRUE(said) << "the start card does not say it is practice";
    Picture("BattleStartUI-practice");
    ASSERT_NO_FATAL_FAILURE(PressTheStartTile());

    // A wrong tap while the head tile is on the line, then nothing: every tile goes by missed.
    ASSERT_NO_FATAL_FAILURE(WrongTap(0.1f));
    std::set<BattleState> seen;
    ASSERT_TRUE(RunUntil(
        [&] {
            seen.insert(State());
            return WindowOpen("BattleEndUI");
        },
        60 * 90))
        << "no result; battle " << BattleStateName(State());
    for (BattleState s : seen)
        EXPECT_TRUE(s == BattleState::Run || s == BattleState::MusicEnd || s == BattleState::End) << "a practice run went through " << BattleStateName(s);
    EXPECT_FALSE(WindowOpen("BattleReliveUI"));
    const BattleAccuracySummary counted = battle->ScoreCollector()->accuracy.Summary();
    EXPECT_EQ(counted.errors, 1);
    EXPECT_GT(counted.misses, 5);

    // The result says what it was, and offers practice again or the way back.
    Frames(30);
    auto* result = UIMgr::singleton()->FindUIObject<BattleEndUI>("BattleEndUI");
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result->recordTxt.get(), nullptr);
    EXPECT_EQ(result->recordTxt->text(), "Practice \u2014 no records, no rewards");
    engine::GameObject* title = Part("BattleEndUI", "Card/Result");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetComponent<engine::Text>()->text(), "PRACTICE 0.75\u00d7 \u00b7 2/3");
    EXPECT_EQ(result->medal, 0);
    Picture("BattleEndUI-practice");
    Click(ActiveDescendant(Part("BattleEndUI", ""), "MainBtn"), "MENU");
    ASSERT_TRUE(RunUntil([] { return InScene("MainScene") && WindowOpen("MainUI"); }, 60 * 10));
    Frames(10);

    // Nothing of the run was kept: no stage entry, no best, no history line, the gold as it was.
    EXPECT_EQ(Kept(), before);
    EXPECT_EQ(PlayerDataMgr::singleton()->GetStageData(2), nullptr);
}

}  // namespace
