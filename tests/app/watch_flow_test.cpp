// "Watch" on the result window, through real SDL events in the offscreen SDL backend: a run played by
// the player (lane keys, then a wrong tap, the revive declined) is played back in the battle window
// from its replay with a mark where each touch went down, the player's own keys doing nothing, and
// ends back on the result window with the same score; Escape leaves a second watch early, and
// watching writes no history line and no replay.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/GameFlow.h"
#include "battle/BattleMainController.h"
#include "battle/BattleNodeBase.h"
#include "battle/BattleRunController.h"
#include "battle/BattleScoreCollector.h"
#include "battle/VexaBattleData.h"
#include "battle_view/ReplayMarks.h"
#include "engine/core/FindObject.h"
#include "engine/core/GameObject.h"
#include "engine/render/Button.h"
#include "progress/PlayerDataMgr.h"
#include "ui/windows/BattleReliveUI.h"
#include "ui/windows/UIMgr.h"

using namespace game;
using namespace sdlflow;

namespace {

namespace fs = std::filesystem;

class WatchFlowTest : public GameFlowTest {
protected:
    size_t Replays() const {
        size_t n = 0;
        std::error_code ec;
        for (fs::directory_iterator it(dataDir / "replays", ec), end; !ec && it != end; it.increment(ec)) ++n;
        return n;
    }
    size_t HistoryLines() const {
        std::ifstream in(dataDir / "history.jsonl");
        size_t n = 0;
        for (std::string line; std::getline(in, line);) n += !line.empty();
        return n;
    }
    void ClickWatchAndWaitForTheRun() {
        engine::GameObject* watch = ActiveDescendant(Part("BattleEndUI", ""), "WatchBtn");
        ASSERT_NE(watch, nullptr) << "no Watch button on the result window";
        Click(watch, "Watch");
        ASSERT_TRUE(RunUntil([] { return InScene("BattleScene") && Battle() && Battle()->playback && State() == BattleState::Run; },
                             60 * 60))
            << "scene " << engine::SceneManager::ActiveSceneName() << ", battle " << BattleStateName(State());
    }
};

TEST_F(WatchFlowTest, TheRunPlaysBackWithMarksIgnoresThePlayerAndReturnsToTheResult) {
    Launch();
    ASSERT_NE(sdl, nullptr);
    ASSERT_TRUE(RunUntil([] { return WindowOpen("LoginUI"); }, 10));
    ASSERT_NO_FATAL_FAILURE(WaitForTheStartTileAndPressIt());
    ASSERT_NO_FATAL_FAILURE(PlayTilesByKeys(6));
    // A wrong tap, and the revive declined.
    ASSERT_NO_FATAL_FAILURE(WrongTap());
    ASSERT_TRUE(RunUntil([] { return WindowOpen("BattleReliveUI"); }, 60 * 10)) << BattleStateName(State());
    auto* relive = UIMgr::singleton()->FindUIObject<BattleReliveUI>("BattleReliveUI");
    ASSERT_NE(relive, nullptr);
    Click(relive->endBtn.get() ? relive->endBtn->gameObject() : nullptr, "No thanks");
    ASSERT_TRUE(RunUntil([] { return WindowOpen("BattleEndUI"); }, 60 * 5));
    const int played = Battle()->ScoreCollector()->Score();
    const BattleAccuracySummary played_ = Battle()->ScoreCollector()->accuracy.Summary();
    ASSERT_GT(played, 0);
    const size_t replays = Replays(), lines = HistoryLines();
    ASSERT_EQ(replays, 1u);
    ASSERT_EQ(lines, 1u);
    Frame();

    ClickWatchAndWaitForTheRun();
    // The player's keys do nothing while the replay plays: a free lane pressed is no wrong tap.
    for (int i = 0; i < 3; ++i) {
        PressKey(LaneKey(FreeLane()));
        EXPECT_EQ(State(), BattleState::Run) << "the player's key reached the replayed battle";
    }
    int marked = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (ReplayMarks* marks = engine::FindObjectOfType<ReplayMarks>()) marked = std::max(marked, marks->made);
            return WindowOpen("BattleEndUI");
        },
        60 * 60))
        << "battle " << BattleStateName(State());
    EXPECT_GE(marked, 8) << "a mark for the start press, each tile played and the wrong tap";
    EXPECT_EQ(Battle()->ScoreCollector()->Score(), played) << "the replay played back to another score";
    const BattleAccuracySummary watched = Battle()->ScoreCollector()->accuracy.Summary();
    EXPECT_EQ(watched.perQuality, played_.perQuality);
    EXPECT_EQ(watched.errors + watched.misses, played_.errors + played_.misses) << "the replay ended otherwise than the run";
    EXPECT_EQ(Replays(), replays);
    EXPECT_EQ(HistoryLines(), lines);

    // Watched again and left with Escape: back on the result window at once, then MENU.
    Frame();
    ClickWatchAndWaitForTheRun();
    PressKey(SDLK_ESCAPE);
    ASSERT_TRUE(RunUntil([] { return WindowOpen("BattleEndUI"); }, 60 * 2)) << "battle " << BattleStateName(State());
    EXPECT_EQ(Replays(), replays);
    EXPECT_EQ(HistoryLines(), lines);
    Frame();
    Click(ActiveDescendant(Part("BattleEndUI", ""), "MainBtn"), "MENU");
    ASSERT_TRUE(RunUntil([] { return InScene("MainScene") && WindowOpen("MainUI"); }, 60 * 10));
}

}  // namespace
