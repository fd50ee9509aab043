// The battle screens: the loading bar, the song card, the medal bar, the score display, the revive
// offer and the result window, against a command queue double and a scripted advert.
#include <gtest/gtest.h>

#include "WindowTestUtil.h"
#include "app/DataMonitorCenter.h"
#include "battle/BattleCmdManager.h"
#include "battle/BattleCmds.h"
#include "engine/input/EventSystem.h"
#include "engine/render/Animator.h"
#include "engine/render/Button.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Text.h"
#include "ui/windows/ADLoadingUI.h"
#include "ui/anim/AnchoredPositionTween.h"
#include "ui/windows/BattleEndUI.h"
#include "ui/windows/BattleLoading.h"
#include "ui/windows/BattleReliveUI.h"
#include "ui/windows/BattleScoreUI.h"
#include "ui/windows/BattleStartUI.h"
#include "ui/windows/BattleUI.h"
#include "ui/windows/MedalUISetter.h"
#include "ui/windows/NextSongChoice.h"

namespace {

using game::AdsState;

// Enough of a context to construct a command manager: every manager it hands out is null and
// switching state does nothing. The tests here read the queue and never run a command themselves.
class NoBattle : public game::IBattleCmdContext {
public:
    float GetTime() const override { return 0; }
    game::BattleState GetState() const override { return game::BattleState::Default; }
    void SwitchState(game::BattleState) override {}
    game::BattleCmdManager* CMDManager() override { return nullptr; }
    game::IBattleCmdRunController* RunController() override { return nullptr; }
    game::IBattleCmdEffectManager* EffectManager() override { return nullptr; }
    game::IBattleCmdBackground* BgManager() override { return nullptr; }
    game::BattleScoreCollector* ScoreCollector() override { return nullptr; }
    game::IBattleCmdWindows* Windows() override { return nullptr; }
};

class BattleWindowTest : public WindowTest {
protected:
    // The base set-up has to come first, since it creates `player`. The song id 6 set here is the
    // level that the revive reports carry, and the event system is there for the simulated mouse
    // presses.
    void SetUp() override {
        WindowTest::SetUp();
        commands = std::make_unique<game::BattleCmdManager>(context);
        services.commands = commands.get();
        player->PlayMusicID = 6;
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    }
    void TearDown() override {
        // The monitor is a singleton, so without this reset its state would carry over into the
        // next test.
        game::DataMonitorCenter::ResetInstanceForTests();
        WindowTest::TearDown();
    }
    // Opens a window by name and casts it to the expected type. A wrong type or a failed opening
    // is recorded as a test failure, but the null is still returned, because a fatal gtest
    // assertion cannot be used in a function that returns a value.
    template <class T>
    T* Open(const std::string& name, const game::UIParam& p = {}) {
        auto* w = dynamic_cast<T*>(ui->Open(name, p));
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Turns the queue into names, in queue order. Commands of other kinds are listed as "other"
    // rather than skipped, so an unexpected one makes a comparison fail.
    std::vector<std::string> Queued() const {
        std::vector<std::string> out;
        for (auto& c : commands->Commands()) {
            if (dynamic_cast<game::BattleReliveCmd*>(c.get())) out.push_back("relive");
            else if (dynamic_cast<game::BattleEndCmd*>(c.get())) out.push_back("end");
            else out.push_back("other");
        }
        return out;
    }
    // Declared before `commands`, which is constructed with it, so that it is destroyed after the
    // manager.
    NoBattle context;
    std::unique_ptr<game::BattleCmdManager> commands;
};

TEST(MedalUISetterTest, SpriteIndexesForEveryMedalCount) {
    game::MedalUISetter m;
    // Rows are medal counts from 0 to 7, columns the three slots. Up to three medals, slots go
    // from 0 to 1 one at a time; from four on, the filled slots show 3 and the remaining ones 2,
    // as in {3, 2, 2} for four. Seven has a row of its own, {5, 4, 4}.
    const int want[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {3, 2, 2}, {3, 3, 2}, {3, 3, 3}, {5, 4, 4}};
    for (int medal = 0; medal < 8; ++medal)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(m.SpriteIndex(medal, i), want[medal][i]) << medal << " " << i;
}

TEST_F(BattleWindowTest, LoadingBarFillsForItsDurationThenEntersOnce) {
    int entered = 0;
    auto* w = Open<game::BattleLoading>("BattleLoading", game::UIAction([&] { ++entered; }));
    w->duration = 1;
    backend->SetStep(0.25);
    // Two frames of 0.25 s are half of the one-second duration. After four frames the full second
    // has passed but the action has not run yet; five more must run it, and only once.
    Step(2);
    EXPECT_FLOAT_EQ(w->loadImg->fillAmount(), 0.5f);
    EXPECT_EQ(w->percentTxt->text(), "50%");
    Step(2);
    EXPECT_EQ(entered, 0);
    Step(5);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(w->percentTxt->text(), "100%");
}

TEST_F(BattleWindowTest, SongCardShowsTheRecordAndTheVideoNote) {
    // Five stars is one short of the six at which a video song no longer needs its advert, so the
    // note is still shown.
    Record(6, 5, false, 1, 777);
    auto* card = Open<game::BattleStartUI>("BattleStartUI", 6);
    EXPECT_EQ(card->songTxt->text(), "Once");
    EXPECT_EQ(card->musicianTxt->text(), "Fay");
    EXPECT_EQ(card->scoreTxt->text(), "777");
    EXPECT_TRUE(card->unlockTip->activeSelf());
    ui->Close("BattleStartUI");
    Step();
    // Six stars remove the note although isUnlock is still false.
    Record(6, 6, false);
    EXPECT_FALSE(Open<game::BattleStartUI>("BattleStartUI", 6)->unlockTip->activeSelf());
    ui->Close("BattleStartUI");
    Step();
    // The Close and Step before this matter: a window kept from the last opening would still read
    // "Once", since this parameter changes nothing on the card.
    auto* none = Open<game::BattleStartUI>("BattleStartUI", std::string("6"));
    EXPECT_EQ(none->songTxt->text(), "Song") << "a parameter of another type leaves the card as it is";
}

// The card names the song as the song list does: its display title and composer when the SongInfo
// table has them.
TEST_F(BattleWindowTest, SongCardShowsTheDisplayTitleAndComposer) {
    // Song 6 gets both a title and a composer; song 7 has an empty composer column, which tests
    // the fallback to the singer in the music table.
    ASSERT_TRUE(tables->SongInfoTable.ReadFromString(
        "Table/SongInfo",
        "id\ttitle\tcomposer\ttilesPerSecond\nint\tstring\tstring\tfloat\nn\tn\tn\tn\n6\tOnce Upon a Tune\tFay Writer\t1\n"
        "7\tA Very Long Title That Would Wrap Onto Two Lines\t\t1\n",
        false));
    auto* card = Open<game::BattleStartUI>("BattleStartUI", 6);
    EXPECT_EQ(card->songTxt->text(), "Once Upon a Tune");
    EXPECT_EQ(card->musicianTxt->text(), "Fay Writer");
    const int usual = card->songTxt->fontSize;
    ui->Close("BattleStartUI");
    Step();
    // A long title is set smaller to stay on one line; the next short one has the template's size again.
    card = Open<game::BattleStartUI>("BattleStartUI", 7);
    // The size shrinks to fit but has a floor of 20, so both bounds are checked.
    EXPECT_LT(card->songTxt->fontSize, usual);
    EXPECT_GE(card->songTxt->fontSize, 20);
    EXPECT_EQ(card->musicianTxt->text(), "Gus") << "no composer in the row: the singer";
    ui->Close("BattleStartUI");
    Step();
    EXPECT_EQ(Open<game::BattleStartUI>("BattleStartUI", 6)->songTxt->fontSize, usual);
}

TEST_F(BattleWindowTest, MedalBarFollowsTheDataMonitor) {
    auto* bar = Open<game::BattleUI>("BattleUI");
    const float min = bar->processRectMin;
    // The fill is processRectMin wide at zero, and the rest of the 600 is the length that progress
    // is spread over. Six medals divide that length evenly: medal i sits at step * (i + 1) + min,
    // which puts the last one at 600.
    EXPECT_FLOAT_EQ(bar->processBarLength, 600 - min);
    EXPECT_FLOAT_EQ(bar->processRect->rect().width, min);
    ASSERT_EQ(bar->medalAnims.size(), 6u) << "three stars, then three crowns";
    const float step = bar->processBarLength / 6;
    for (size_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(bar->medalAnims[i]->rectTransform()->anchoredPosition.x, step * static_cast<float>(i + 1) + min);
    auto& monitor = game::DataMonitorCenter::Instance();
    // The end of the first pass (medal value 3 of 6): the fill reaches the third star, no further.
    monitor.Set("BattleMedalPercent", 0.5f);
    // Half the length is three of the six steps, so this width and the position of the third medal
    // must be the same number.
    EXPECT_FLOAT_EQ(bar->processRect->rect().width, min + 0.5f * bar->processBarLength);
    EXPECT_FLOAT_EQ(bar->processRect->rect().width, bar->medalAnims[2]->rectTransform()->anchoredPosition.x);
    // A value above 1 is held at 1: the fill stops at the full length and does not grow to three
    // times that.
    monitor.Set("BattleMedalPercent", 3.0f);
    EXPECT_FLOAT_EQ(bar->processRect->rect().width, min + bar->processBarLength);
    monitor.Set("BattleMedalPercent", 1);  // an int: ignored
    EXPECT_FLOAT_EQ(bar->processRect->rect().width, min + bar->processBarLength);
    // A medal value of 2 picks the warning animation numbered 2 at once, and the medal at index 1
    // after the animators have stepped. The one at index 0 stays idle, so a change marks only the
    // medal just reached.
    monitor.Set("BattleMedal", 2);
    EXPECT_EQ(bar->medalWarning->currentStateName(), "anim_battleui_medal_warning2");
    Step(2);
    EXPECT_EQ(bar->medalAnims[1]->currentStateName(), "got");
    EXPECT_EQ(bar->medalAnims[0]->currentStateName(), "idle");
    bar->OnRelive();
    EXPECT_TRUE(bar->medalAnims[0]->GetBool("relive"));
    EXPECT_TRUE(bar->reliveTween->isPlay);
    bar->OnRestart();
    EXPECT_FALSE(bar->medalAnims[2]->GetBool("relive"));
    EXPECT_FALSE(bar->reliveTween->isPlay);
    bar->ShowEndlessTip();
    EXPECT_TRUE(bar->endlessTip->isPlay);
    // Stopped by hand so that isPlay would turn true again if the second call played the tip.
    bar->endlessTip->Stop();
    bar->ShowEndlessTip();
    EXPECT_FALSE(bar->endlessTip->isPlay) << "the tip shows the first time only";
    ui->Close("BattleUI");
    monitor.Set("BattleMedalPercent", 0.1f);  // unsubscribed: no call into a closed window
}

TEST_F(BattleWindowTest, ScoreComboAndJudgement) {
    auto* s = Open<game::BattleScoreUI>("BattleScoreUI");
    EXPECT_FALSE(s->judgeImg->gameObject()->activeSelf());
    EXPECT_FALSE(s->comboTxt->gameObject()->activeSelf());
    auto& monitor = game::DataMonitorCenter::Instance();
    monitor.Set("Score", 1520);
    EXPECT_EQ(s->scoreTxt->text(), "1520");
    monitor.Set("Combo", 12);
    EXPECT_EQ(s->comboTxt->text(), "x 12");
    EXPECT_TRUE(s->comboTxt->gameObject()->activeSelf());
    monitor.Set("Combo", 0);
    EXPECT_EQ(s->comboTxt->text(), "x 12") << "a broken combo leaves the last count";
    // Judgements 1 to 4 map to indexes 0 to 3 and others are clamped: 9 gives 3 and -2 gives 0.
    // One index picks both the sprite and the effect, and the effect of the previous judgement
    // must have stopped.
    for (int q : {1, 3, 9, -2}) {
        s->SetTouchJudgeImage(q);
        const size_t k = static_cast<size_t>(std::clamp(q - 1, 0, 3));
        EXPECT_EQ(s->judgeImg->sprite, s->judgeSprites[k]) << q;
        EXPECT_TRUE(s->judgeImg->gameObject()->activeSelf());
        for (size_t i = 0; i < s->judgeEffects.size(); ++i) EXPECT_EQ(s->judgeEffects[i]->isPlaying(), i == k);
    }
}

TEST_F(BattleWindowTest, HitParticlesStayUnderTheTopBar) {
    Open<game::BattleUI>("BattleUI");
    auto* s = Open<game::BattleScoreUI>("BattleScoreUI");
    s->SetTouchJudgeImage(1);
    Step(5);
    // Commands are drawn in list order, so a later index lies on top. It is therefore enough to
    // compare the last particle's index with that of the top bar.
    const auto& commands = backend->presented().commands;
    int top = -1, lastParticle = -1, particles = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
        const std::string& path = commands[i].objectPath;
        if (path == "BattleUI/Top") top = static_cast<int>(i);
        if (path.find("FxPerfect") != std::string::npos) {
            lastParticle = static_cast<int>(i);
            ++particles;
        }
    }
    // Both must have been drawn: with lastParticle left at -1 the comparison below would pass
    // without proving anything.
    ASSERT_GE(top, 0) << "no top bar drawn";
    ASSERT_GT(particles, 0) << "no hit particles drawn";
    EXPECT_LT(lastParticle, top) << "a hit's particles are drawn over the star bar";
}

TEST_F(BattleWindowTest, ReviveCountdownTapsAndGivingUp) {
    auto* r = Open<game::BattleReliveUI>("BattleReliveUI");
    backend->SetStep(0.25);
    Step(1);
    // The countdown starts at 5 s, so one frame of 0.25 leaves 4.75, and 4.75 / 5 gives a fill of
    // 0.95.
    EXPECT_FLOAT_EQ(r->time, 4.75f);
    EXPECT_FLOAT_EQ(r->timeImg->fillAmount(), 0.95f);
    backend->SetStep(0.1);
    // Three taps beside the buttons take three seconds off.
    for (int i = 0; i < 3; ++i) {
        backend->MouseDown({700, 20});
        Step(1);
        backend->MouseUp({700, 20});
        Step(1);
    }
    // Each tap takes two frames of 0.1 s, so three taps use 0.6 s of running time besides the
    // three seconds they cost, leaving 1.15. The comparison has a tolerance because 0.1 is not
    // exact in binary.
    EXPECT_NEAR(r->time, 4.75f - 0.6f - 3, 1e-4);
    // A press on the panel is not a tap beside it.
    backend->MouseDown({360, 700});
    Step(1);
    backend->MouseUp({360, 700});
    Step(1);
    // Two more frames bring it to 0.95. Had the press counted as a tap, the countdown would
    // already be over.
    EXPECT_NEAR(r->time, 4.75f - 0.8f - 3, 1e-4);
    EXPECT_TRUE(Queued().empty());
    // Twelve frames are 1.2 s, more than the 0.95 left, so the countdown runs out by itself and
    // queues the end exactly once.
    Step(12);
    EXPECT_EQ(Queued(), std::vector<std::string>{"end"});
    EXPECT_EQ(ui->Find("BattleReliveUI"), nullptr) << "given up, closed and dropped";
}

TEST_F(BattleWindowTest, ReviveByVideoAndByGold) {
    auto* r = Open<game::BattleReliveUI>("BattleReliveUI");
    r->OnStartClick();
    // isClick marks that an advert is pending; it must fall back to false on each way out without
    // a reward, or the offer would stay locked.
    EXPECT_TRUE(r->isClick);
    EXPECT_EQ(services.videoScenes, std::vector<int>{2});
    auto* waiting = ui->FindUIObject<game::ADLoadingUI>("ADLoadingUI");
    ASSERT_NE(waiting, nullptr);
    // A failed advert leaves the waiting window up and reveals its close button, so the player has
    // to dismiss it. An advert closed early, further down, releases the offer without that click.
    services.Answer(AdsState::Fail);
    EXPECT_TRUE(waiting->closeRoot->activeSelf());
    waiting->OnButtonClick();  // give up waiting: the countdown resumes
    EXPECT_FALSE(r->isClick);
    Step();

    r->OnStartClick();
    services.Answer(AdsState::Close);
    EXPECT_FALSE(r->isClick);
    EXPECT_TRUE(Queued().empty());
    Step();

    r->OnStartClick();
    services.Answer(AdsState::Rewarded);
    EXPECT_EQ(Queued(), std::vector<std::string>{"relive"});
    // No frame has passed since the window closed, so it can still be found but no longer counts
    // as open.
    EXPECT_FALSE(ui->Find("BattleReliveUI")->HasOpen());
    // Three attempts were made, yet only the rewarded one is reported.
    EXPECT_EQ(services.reports, (std::vector<FakeUiServices::Report>{{"revive", 6, "Vedio"}, {"adFinish", 6, "Revive"}}));
    Step();

    // Reviving costs 8 gold: with 7 nothing is queued and the window stays open, with exactly 8
    // the purchase goes through and leaves 0.
    player->SetGold(7);
    r = Open<game::BattleReliveUI>("BattleReliveUI");
    r->OnGoldClick();
    EXPECT_EQ(Queued().size(), 1u) << "too little gold: nothing";
    EXPECT_TRUE(ui->Find("BattleReliveUI")->HasOpen());
    player->SetGold(8);
    r->OnGoldClick();
    EXPECT_EQ(player->DB().gold, 0);
    EXPECT_EQ(Queued(), (std::vector<std::string>{"relive", "relive"}));
    services.commands = nullptr;  // outside a battle the buttons still close the window
    Step();
    Open<game::BattleReliveUI>("BattleReliveUI")->OnEnd();
    EXPECT_FALSE(ui->Find("BattleReliveUI")->HasOpen());
}

TEST_F(BattleWindowTest, NextSongChoice) {
    auto rows = tables->MusicTable.Items();
    // Gives the id of the chosen song, or -1 when there is none, reading the records afresh on
    // each call so that the changes made between the checks take effect.
    auto pick = [&](int played) {
        const game::Music_TableItem* r =
            game::ChooseNextSong(rows, played, [&](int id) { return player->GetStageData(id); });
        return r ? r->id : -1;
    };
    // Nothing met after song 1: the gold song has no record but is not free, the video song is.
    EXPECT_EQ(pick(1), 3);
    // A record with fewer medals comes first only until a free song without a record is met.
    Record(2, 4);
    EXPECT_EQ(pick(1), 3);
    // Songs 3 to 7 become complete, so none of them is without a record any more, and the four
    // medals of song 2 are the fewest after song 1.
    Record(3, 6);
    Record(4, 6);
    Record(5, 6);
    Record(6, 6);
    Record(7, 6);
    EXPECT_EQ(pick(1), 2) << "fewest medals after it";
    Record(2, 6);
    EXPECT_EQ(pick(1), 2) << "all complete after the first row: the first of them, no look before it";
    Record(1, 2);
    EXPECT_EQ(pick(7), 1) << "nothing after the last row: the fewest medals before it";
    // Songs 6 and 7 are both complete, so song 5 has nothing unfinished after it and the rows
    // before it come into play.
    Record(4, 3);
    EXPECT_EQ(pick(5), 1) << "song 6 (6 medals) after it loses to the fewest before it, song 1 (2) over song 4 (3)";
}

TEST_F(BattleWindowTest, NeedsVideo) {
    auto* video = tables->MusicTable.GetItemByID(3);
    auto* gold = tables->MusicTable.GetItemByID(2);
    EXPECT_TRUE(game::IsNeedVedio(video, nullptr));
    EXPECT_FALSE(game::IsNeedVedio(gold, nullptr));
    EXPECT_FALSE(game::IsNeedVedio(nullptr, nullptr));
    // Either condition alone ends the need for an advert: six stars without an unlock, or an
    // unlock with no stars.
    game::StageData s;
    s.stars = 5;
    EXPECT_TRUE(game::IsNeedVedio(video, &s));
    s.stars = 6;
    EXPECT_FALSE(game::IsNeedVedio(video, &s));
    s.stars = 0;
    s.isUnlock = true;
    EXPECT_FALSE(game::IsNeedVedio(video, &s));
}

TEST_F(BattleWindowTest, ResultWindowRecordPanelsAndButtons) {
    Record(1, 2, true, 1, 500);
    // The score equals the stored 500, which is not a new record; 501 further down is. The next
    // song is 3 because song 2 costs gold and has no record, and as 3 is a video song the advert
    // flag shows.
    auto* end = Open<game::BattleEndUI>("BattleEndUI", game::BattleEndUI::InputData{1, 500, 0});
    EXPECT_EQ(end->recordTxt->text(), "Highest record : 500");
    EXPECT_EQ(end->nextId, 3);
    EXPECT_TRUE(end->adFlag_Next->activeSelf());
    EXPECT_TRUE(end->backRoot->activeSelf()) << "0 medals: the back panel even with a next song";
    EXPECT_FALSE(end->nextRoot->activeSelf());
    auto* replay = end->backRoot->Find("ReplayBtn")->GetComponent<engine::Button>();
    replay->onClick.Invoke();
    EXPECT_EQ(player->EnterStageID, 1);
    // The two panels have replay buttons that report different names: Replay_2 from the back panel
    // and Replay_3 from the next-song panel.
    EXPECT_EQ(services.reports.back(), (FakeUiServices::Report{"click", 1, "Replay_2"}));
    end->backRoot->Find("MainBtn")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(services.enterGame, 1);
    EXPECT_EQ(services.reports.back(), (FakeUiServices::Report{"click", 1, "MainMenu"}));
    ui->Close("BattleEndUI");
    Step();

    end = Open<game::BattleEndUI>("BattleEndUI", game::BattleEndUI::InputData{1, 501, 2});
    EXPECT_EQ(end->recordTxt->text(), "New record");
    EXPECT_TRUE(end->nextRoot->activeSelf());
    EXPECT_EQ(end->nextSongTxt->text(), "Video");
    // The title scrolls further the longer it is: "Video" has five characters, hence five times
    // the offset per character. The duration is distance divided by speed, which keeps the pace
    // equal for short and long titles.
    EXPECT_FLOAT_EQ(end->flowTween->to.x, -60 - end->flowOffsetPerChar * 5);
    EXPECT_FLOAT_EQ(end->flowTween->duration, std::fabs(end->flowTween->to.x - end->flowTween->from.x) / end->flowSpeed);
    EXPECT_TRUE(end->flowTween->isPlay);
    end->nextRoot->Find("ReplayBtn")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(services.reports.back(), (FakeUiServices::Report{"click", 1, "Replay_3"}));
    // Cleared so that the reports of the next click can be compared as a complete list.
    services.reports.clear();
    end->nextRoot->Find("NextBtn")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(services.videoScenes, std::vector<int>{1});
    // The unlock report carries the id of the song to be unlocked, 3, while the button report
    // carries the song just played, 1.
    EXPECT_EQ(services.reports, (std::vector<FakeUiServices::Report>{{"click", 3, "ADUnlock"}, {"click", 1, "Next_Level"}}));
    services.Answer(AdsState::Close);
    // The 1 is left from the replay click above; only a rewarded advert may change it to 3.
    EXPECT_EQ(player->EnterStageID, 1) << "closed early: nothing starts";
    end->OnNextClick();
    services.Answer(AdsState::Rewarded);
    EXPECT_EQ(player->EnterStageID, 3);
    EXPECT_EQ(services.reports.back(), (FakeUiServices::Report{"adFinish", 3, "ADUnlock"}));
    EXPECT_FALSE(ui->Find("ADLoadingUI")->HasOpen());
}

}  // namespace

namespace {

// The result window's tappable parts as screen rectangles: every active button, and the next song's
// card, which sits where a finger reaches for the buttons.
std::vector<std::pair<std::string, engine::Rect>> TappableParts(engine::GameObject* root) {
    std::vector<std::pair<std::string, engine::Rect>> out;
    // A std::function held by reference, because the lambda has to call itself for the children.
    std::function<void(engine::GameObject*)> walk = [&](engine::GameObject* g) {
        // An inactive object ends the walk for its whole subtree, so buttons of the panel that is
        // not showing are left out even if they are active themselves.
        if (!g->activeSelf()) return;
        if (g->GetComponent<engine::Button>() || g->name == "NextCard") {
            engine::Vector2 c[4];
            g->rectTransform()->GetWorldCorners(c);
            // Corners 0 and 2 are opposite, so their difference is the size: (10, 20) and (110,
            // 60) give a rectangle 100 wide and 40 high.
            out.push_back({g->name, engine::Rect{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y}});
        }
        for (auto& child : g->children()) walk(child.get());
    };
    walk(root);
    return out;
}

}  // namespace

// "Watch" shows only with a replay to watch; wherever it shows it must be a target of its own, over no
// other button in either of the window's layouts (try again and menu, or the next song).
TEST_F(BattleWindowTest, WatchOverlapsNoOtherButtonInEitherLayout) {
    Record(1, 2, true, 1, 500);
    // No medals selects the layout with try again and menu, two medals the one with the next song.
    for (int medal : {0, 2}) {
        SCOPED_TRACE(medal);
        game::BattleEndUI::InputData data{1, 600, medal};
        data.replayFile = "run.json";
        auto* end = Open<game::BattleEndUI>("BattleEndUI", data);
        Step(30);
        ASSERT_TRUE(end->gameObject()->Find("WatchBtn") && end->gameObject()->Find("WatchBtn")->activeSelf());
        auto parts = TappableParts(end->gameObject());
        auto watch = std::find_if(parts.begin(), parts.end(), [](auto& p) { return p.first == "WatchBtn"; });
        ASSERT_NE(watch, parts.end());
        // Watch and at least two others must be present, or the loop below could pass with nothing
        // to compare.
        EXPECT_GE(parts.size(), 3u) << "the layout's own buttons";
        const engine::Rect w = watch->second;
        for (const auto& [name, r] : parts) {
            if (name == "WatchBtn") continue;
            // Two rectangles are apart when one ends before the other begins on either axis.
            // Shared edges count as apart: a part from x 0 to 100 does not overlap one that starts
            // at 100.
            const bool apart = w.x + w.width <= r.x || r.x + r.width <= w.x || w.y + w.height <= r.y || r.y + r.height <= w.y;
            EXPECT_TRUE(apart) << "Watch lies over " << name;
        }
        // Closed and stepped so that the second round opens the window anew with its own medal
        // count.
        ui->Close("BattleEndUI");
        Step();
    }
}
