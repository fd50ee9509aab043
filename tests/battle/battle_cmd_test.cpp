// The command queue (level order, delays, snapshots) and what each command does when it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/DataMonitorCenter.h"
#include "battle/BattleCmdManager.h"
#include "battle/BattleCmds.h"
#include "battle/BattleScoreCollector.h"
#include "battle/IBattleCmdContext.h"

namespace game {
namespace {

// Records every call the commands make, as one line each, in order.
struct Journal {
    // One shared list, so the order of calls made on different fakes can be compared line by line.
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
};

// Keeps a reference to the battle's journal and owns nothing, so the journal has to outlive it.
// The same holds for the other two fakes.
class FakeEffects : public IBattleCmdEffectManager {
public:
    explicit FakeEffects(Journal& j) : journal(j) {}
    void SetNodeDisplay(int32_t id) override { journal.Add("display " + std::to_string(id)); }
    void SetNodeDisappear(int32_t id) override { journal.Add("disappear " + std::to_string(id)); }
    // Notes only how many nodes moved, so a test with two entries sees "move 2" and the positions
    // go unchecked.
    void SetMove(const std::vector<BattleNodeMoveData>& data) override { journal.Add("move " + std::to_string(data.size())); }
    void SetPressDownEffect(int32_t id, const BattleEffectInputData& d) override {
        journal.Add("pressDown " + std::to_string(id) + " block " + std::to_string(d.hitBlockIndex));
    }
    void SetPressEffect(int32_t id, const BattleEffectInputData&) override { journal.Add("press " + std::to_string(id)); }
    void SetPressUpEffect(int32_t id, const BattleEffectInputData&) override { journal.Add("pressUp " + std::to_string(id)); }
    void SetForceUpEffect(int32_t id) override { journal.Add("forceUp " + std::to_string(id)); }
    void CloseStartEffect(int32_t id) override { journal.Add("closeStart " + std::to_string(id)); }
    // Writes the number of missed blocks and not their indices: {0, 1} becomes "blocks 2".
    void SetMissEffect(int32_t id, const std::vector<int32_t>& blocks) override {
        journal.Add("miss " + std::to_string(id) + " blocks " + std::to_string(blocks.size()));
    }
    // std::to_string prints a float with six decimals, which is why the expected lines read
    // "4.500000" for a beat of 4.5.
    void SetErrorEffectTrans(int32_t id, int32_t track, float beatDiv) override {
        journal.Add("errorAt " + std::to_string(id) + " lane " + std::to_string(track) + " " + std::to_string(beatDiv));
    }
    Journal& journal;
};

class FakeBackground : public IBattleCmdBackground {
public:
    explicit FakeBackground(Journal& j) : journal(j) {}
    void ChangePhase(int32_t phase) override { journal.Add("phase " + std::to_string(phase)); }
    // The length is cut to a whole number, keeping the expected text free of decimals; a length of
    // 2.0 is written "len 2".
    void SetBeatEffect(int32_t nodeId, float judgeLength, int32_t combo) override {
        journal.Add("beat " + std::to_string(nodeId) + " len " + std::to_string(static_cast<int>(judgeLength)) + " combo " +
                    std::to_string(combo));
    }
    Journal& journal;
};

// One object stands in for the window manager and for both windows it hands out. The two getters
// return this object, so calls on the windows land in the journal between the opens and closes, in
// their real order.
class FakeWindows : public IBattleCmdWindows, public IBattleUIWindow, public IBattleScoreUIWindow {
public:
    explicit FakeWindows(Journal& j) : journal(j) {}
    void Open(const std::string& name) override { journal.Add("open " + name); }
    void Close(const std::string& name) override { journal.Add("close " + name); }
    IBattleUIWindow* GetBattleUI() override { return this; }
    IBattleScoreUIWindow* GetBattleScoreUI() override { return this; }
    void ShowEndlessTip() override { journal.Add("endlessTip"); }
    void OnRelive() override { journal.Add("ui relive"); }
    void OnRestart() override { journal.Add("ui restart"); }
    void SetTouchJudgeImage(int32_t quality) override { journal.Add("judgeImage " + std::to_string(quality)); }
    Journal& journal;
};

// The battle as the commands see it: a real queue and a real score collector, with fakes around
// them that only write to the journal. Tests set `now` and `state` by hand, post commands and call
// Update on the manager, so no time passes and no state changes on its own.
class FakeBattle : public IBattleCmdContext, public IBattleCmdRunController {
public:
    // The manager gets a reference to this battle while `now` and `state`, declared after it, are
    // still unset; Init waits for the body, when the members are ready. With a base of 10, the two
    // quality rows give 10 * 1.0 = 10 points for Perfect and 10 * 0.5 = 5 for Great, the scores
    // the tests below expect.
    FakeBattle() : effects(journal), background(journal), windows(journal), manager(*this), score({{1, 0.04f, 1.0f}, {2, 0.07f, 0.5f}}) {
        manager.Init(BattlePlayModeType::Normal);
        score.Init(1, 10);
    }

    float GetTime() const override { return now; }
    BattleState GetState() const override { return state; }
    // Accepts any change without checking it, so a missing "state" line in a test means the
    // command itself held back. The new state is kept because later commands of the same Update
    // read it.
    void SwitchState(BattleState s) override {
        journal.Add(std::string("state ") + BattleStateName(s));
        state = s;
    }
    BattleCmdManager* CMDManager() override { return &manager; }
    IBattleCmdRunController* RunController() override { return this; }
    IBattleCmdEffectManager* EffectManager() override { return &effects; }
    IBattleCmdBackground* BgManager() override { return &background; }
    BattleScoreCollector* ScoreCollector() override { return &score; }
    IBattleCmdWindows* Windows() override { return &windows; }

    // The type is written as its number: Down 0, Stay 1, Up 2. Touch 100 is special: it posts
    // touch 101 from inside a running Update, which gives the tests a command that arrives while a
    // snapshot is being worked through. Touch 101 posts nothing more, so the chain ends there.
    void TouchCalc(TouchType type, BattleVector2 pos, int32_t touchId) override {
        journal.Add("touch " + std::to_string(touchId) + " type " + std::to_string(static_cast<int>(type)));
        if (touchId == 100) Post(factory().CreateTouchCmd({101, TouchType::Down, pos, std::nullopt}, 0.0f, BattleCmdLevel::Normal));
    }
    void ClearTouchNode(bool sendCmd) override { journal.Add(std::string("clearTouches ") + (sendCmd ? "cmd" : "quiet")); }

    // Asks the manager on each call, so a test that calls Init again with another play mode gets
    // that mode's commands from then on.
    BattleCmdFactory& factory() { return manager.Factory(); }
    // Hands ownership of the command to the queue; the caller's pointer is empty afterwards.
    void Post(std::unique_ptr<BattleCmdBase> cmd) { manager.AddCmd(std::move(cmd)); }

    // Declared before the fakes that refer to it, so it is built first and destroyed last.
    Journal journal;
    FakeEffects effects;
    FakeBackground background;
    FakeWindows windows;
    BattleCmdManager manager;
    BattleScoreCollector score;
    float now = 0.0f;
    BattleState state = BattleState::Run;
};

using Lines = std::vector<std::string>;
constexpr auto N = BattleCmdLevel::Normal;
constexpr auto I = BattleCmdLevel::Important;

// Five commands due at once are posted as N, N, I, N, I. The two Important ones come out first,
// move before phase as posted, followed by the three Normal ones in their own posting order.
TEST(BattleCmdManager, ImportantFirstThenPostingOrder) {
    FakeBattle b;
    b.Post(b.factory().CreateLoadNodeCmd({1}, 0.0f, N));
    b.Post(b.factory().CreateLoadNodeCmd({2}, 0.0f, N));
    b.Post(b.factory().CreateMoveCmd({{{1, 0.5f}, {2, 0.7f}}}, 0.0f, I));
    b.Post(b.factory().CreateDestroyCmd({0}, 0.0f, N));
    b.Post(b.factory().CreatePhaseChangeCmd({2}, 0.0f, I));
    b.manager.Update();
    EXPECT_EQ(b.journal.lines, (Lines{"move 2", "phase 2", "display 1", "display 2", "disappear 0"}));
    EXPECT_TRUE(b.manager.Commands().empty());
}

// Due times here are 10.5, 10.0 and 10.25. Being Important does not make command 3 run before its
// time: the first Update runs only command 2. The times are exact in binary floating point, so
// they can be compared for equality.
TEST(BattleCmdManager, DelayedCommandWaitsUntilItsTime) {
    FakeBattle b;
    b.now = 10.0f;
    b.Post(b.factory().CreateLoadNodeCmd({1}, 0.5f, N));
    b.Post(b.factory().CreateLoadNodeCmd({2}, 0.0f, N));
    b.Post(b.factory().CreateLoadNodeCmd({3}, 0.25f, I));
    EXPECT_EQ(b.manager.Commands()[0]->ExcTime(), 10.5f);
    b.manager.Update();
    EXPECT_EQ(b.journal.lines, (Lines{"display 2"}));
    ASSERT_EQ(b.manager.Commands().size(), 2u);  // kept, in snapshot order (important first)
    b.now = 10.25f;
    b.manager.Update();
    EXPECT_EQ(b.journal.lines.back(), "display 3");
    b.now = 10.4999f;
    b.manager.Update();
    EXPECT_EQ(b.journal.lines.size(), 2u);
    b.now = 10.5f;  // due exactly at its time
    b.manager.Update();
    EXPECT_EQ(b.journal.lines, (Lines{"display 2", "display 3", "display 1"}));
}

// The die command refuses the revive and posts the end command with no delay, yet that one still
// waits for the second Update. The battle starts in Die because the end command acts only from
// there.
TEST(BattleCmdManager, CommandsPostedDuringAnUpdateRunInTheNext) {
    FakeBattle b;
    b.state = BattleState::Die;
    b.Post(b.factory().CreateDieCmd({false}, 0.0f, N));  // posts BattleEndCmd
    b.manager.Update();
    EXPECT_EQ(b.state, BattleState::Die);
    ASSERT_EQ(b.manager.Commands().size(), 1u);
    EXPECT_EQ(typeid(*b.manager.Commands()[0]), typeid(BattleEndCmd));
    b.manager.Update();
    EXPECT_EQ(b.state, BattleState::End);
}

// Removal by type reaches both levels: loads 1 (Normal) and 3 (Important) vanish while move and
// destroy stay. Removal by level is the reverse, dropping load 5 and keeping load 4 of the same
// class.
TEST(BattleCmdManager, InvalidCommandsAreDroppedByTypeAndLevel) {
    FakeBattle b;
    b.Post(b.factory().CreateLoadNodeCmd({1}, 0.0f, N));
    b.Post(b.factory().CreateDestroyCmd({2}, 0.0f, N));
    b.Post(b.factory().CreateMoveCmd({}, 0.0f, I));
    b.Post(b.factory().CreateLoadNodeCmd({3}, 0.0f, I));
    b.manager.RemoveCmdByType<BattleLoadNodeCmd>();
    b.manager.Update();
    EXPECT_EQ(b.journal.lines, (Lines{"move 0", "disappear 2"}));

    b.journal.lines.clear();
    b.Post(b.factory().CreateLoadNodeCmd({4}, 0.0f, N));
    b.Post(b.factory().CreateLoadNodeCmd({5}, 0.0f, I));
    b.manager.RemoveCmdByLevel(I);
    b.manager.Update();
    EXPECT_EQ(b.journal.lines, (Lines{"display 4"}));
}

// Removing the normal start command must leave the athletics one alone. Removal only sets the
// Invalid flag and the command stays in the queue, so the test can still look at it there without
// an Update.
TEST(BattleCmdManager, TypeRemovalMatchesTheExactClass) {
    FakeBattle b;
    b.manager.Init(BattlePlayModeType::Athletics);
    auto athleticsStart = b.factory().CreateStartCmd({}, 0.0f, N);
    EXPECT_EQ(typeid(*athleticsStart), typeid(BattleStartCmd_Athletics));
    b.Post(std::move(athleticsStart));
    b.manager.RemoveCmdByType<BattleStartCmd>();
    EXPECT_FALSE(b.manager.Commands()[0]->Invalid);
    b.manager.RemoveCmdByType<BattleStartCmd_Athletics>();
    EXPECT_TRUE(b.manager.Commands()[0]->Invalid);
}

TEST(BattleCmdManager, AthleticsFactoryReplacesStartAndDie) {
    FakeBattle b;
    b.manager.Init(BattlePlayModeType::Athletics);
    // typeid on the dereferenced pointer gives the class of the object the factory really made,
    // not the base class of the pointer. The command itself lives until the end of the statement.
    EXPECT_EQ(typeid(*b.factory().CreateDieCmd({true}, 0.0f, N)), typeid(BattleDieCmd_Athletics));
    EXPECT_EQ(typeid(*b.factory().CreateEndCmd({}, 0.0f, N)), typeid(BattleEndCmd));
    b.state = BattleState::Die;
    b.Post(b.factory().CreateDieCmd({true}, 0.0f, N));  // no revive in athletics, even when allowed
    b.Post(b.factory().CreateStartCmd({}, 0.0f, N));
    b.manager.Update();
    // The second Update is needed because the die command posts the end command during the first.
    // The start command adds no line, as the battle is in Die.
    b.manager.Update();
    EXPECT_EQ(b.journal.lines, (Lines{"state End"}));

    b.manager.Init(BattlePlayModeType::Normal);
    EXPECT_EQ(typeid(*b.factory().CreateStartCmd({}, 0.0f, N)), typeid(BattleStartCmd));
    EXPECT_EQ(typeid(*b.factory().CreateDieCmd({}, 0.0f, N)), typeid(BattleDieCmd));
}

// A touch error cancels only the touch commands still waiting in the queue; touches of the same
// snapshot before and after it run as usual.
TEST(BattleCmds, TouchErrorCancelsOnlyWaitingTouches) {
    // Follows one snapshot of touch 100, the error and touch 7, plus touch 8 that is due at 0.1.
    // Touch 100 puts 101 in the queue, the error then cancels it, and 7 still runs because it was
    // already taken into the snapshot, even though the state is now Error.
    FakeBattle b;
    b.Post(b.factory().CreateTouchCmd({100, TouchType::Down, {0.1f, 0.2f}, std::nullopt}, 0.0f, N));  // posts touch 101 while running
    b.Post(b.factory().CreateTouchErrorCmd({3, 2, 4.5f, {0.6f, 0.2f}}, 0.0f, N));
    b.Post(b.factory().CreateTouchCmd({7, TouchType::Stay, {0.1f, 0.2f}, std::nullopt}, 0.0f, N));
    // Not yet due: it stays in the snapshot while the error runs and is put back afterwards, so the
    // error does not reach it.
    b.Post(b.factory().CreateTouchCmd({8, TouchType::Up, {0.1f, 0.2f}, std::nullopt}, 0.1f, N));
    b.manager.Update();
    EXPECT_EQ(b.journal.lines, (Lines{"touch 100 type 0", "clearTouches cmd", "errorAt 3 lane 2 4.500000", "state Error",
                                      "touch 7 type 1"}));
    // Past touch 8's due time of 0.1. Had touch 101 survived, it would run here too and the
    // journal would hold seven lines instead of six.
    b.now = 1.0f;
    b.manager.Update();
    EXPECT_EQ(b.journal.lines.back(), "touch 8 type 2");
    EXPECT_EQ(b.journal.lines.size(), 6u) << "touch 101, posted by touch 100 before the error ran, was cancelled";
}

// The first press of a battle, made in Prepare. It scores 10 * 1.0 = 10 and brings the combo to 1,
// but the move to Start is a separate command, so the state line appears only after a second
// Update. The "len 0" comes from the third field of the judge result, not from the 1.0 after it.
TEST(BattleCmds, TouchRightScoresShowsAndStarts) {
    FakeBattle b;
    b.state = BattleState::Prepare;
    TouchJudgeResult perfect{TouchJudgeType::Right, TouchJudgeQuality::Perfect, 0, 1.0f};
    b.Post(b.factory().CreateTouchRightCmd({5, TouchType::Down, 0, 1.25f, true, 2, perfect}, 0.0f, N));
    b.manager.Update();
    EXPECT_EQ(b.journal.lines, (Lines{"judgeImage 1", "closeStart 5", "pressDown 5 block 0", "beat 5 len 0 combo 1"}));
    EXPECT_EQ(b.score.Score(), 10);
    EXPECT_EQ(b.score.Combo(), 1);
    b.manager.Update();  // the start command posted while the first ran
    EXPECT_EQ(b.journal.lines.back(), "state Start");
    EXPECT_EQ(b.journal.lines[b.journal.lines.size() - 2], "close BattleStartUI");
}

// Three touches on one battle, so score and combo carry over from step to step. The Great hold
// adds 10 * 0.5 = 5 and leaves the combo at 4, the broken release adds no points and clears it,
// and the Great press adds another 5, for 10 in total.
TEST(BattleCmds, TouchRightByPhase) {
    FakeBattle b;
    TouchJudgeResult great{TouchJudgeType::Right, TouchJudgeQuality::Great, 2, 3.0f};
    b.score.SetCombo(4);
    // A hold credit of a weaker quality keeps the combo and shows its quality.
    b.Post(b.factory().CreateTouchRightCmd({1, TouchType::Stay, 0, 3.0f, false, 0, great}, 0.0f, N));
    b.manager.Update();
    EXPECT_EQ(b.journal.lines, (Lines{"judgeImage 2", "press 1", "beat 1 len 2 combo 4"}));
    EXPECT_EQ(b.score.Combo(), 4);
    EXPECT_EQ(b.score.Score(), 5);
    // A release is never shown; a Break resets the combo and has no beat.
    b.journal.lines.clear();
    b.Post(b.factory().CreateTouchRightCmd({1, TouchType::Up, 0, 3.0f, false, 0, {TouchJudgeType::Break, TouchJudgeQuality::Undefine, 0, 0}},
                                           0.0f, N));
    b.manager.Update();
    EXPECT_EQ(b.journal.lines, (Lines{"pressUp 1"}));
    EXPECT_EQ(b.score.Combo(), 0);
    // A weaker press breaks the combo but still scores.
    b.score.SetCombo(3);
    // The journal is cleared but the score is not, so the comparison of lines covers this press
    // alone while the score still counts the hold.
    b.journal.lines.clear();
    b.Post(b.factory().CreateTouchRightCmd({2, TouchType::Down, 1, 3.0f, false, 0, great}, 0.0f, N));
    b.manager.Update();
    EXPECT_EQ(b.journal.lines, (Lines{"judgeImage 2", "pressDown 2 block 1", "beat 2 len 2 combo 0"}));
    EXPECT_EQ(b.score.Score(), 10);
}

// Each row runs one command from one state. An empty list of lines means the command ran and left
// no trace in the journal, which is how a refused command shows itself.
TEST(BattleCmds, FlowCommandsActOnlyFromTheirStates) {
    struct Case {
        const char* name;
        BattleState from;
        // A maker rather than a finished command, because a command has to come from the factory
        // of the battle it will run in, and that battle is created only inside the loop.
        std::function<std::unique_ptr<BattleCmdBase>(BattleCmdFactory&)> make;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"miss in run", BattleState::Run, [](auto& f) { return f.CreateMissCmd({4, {0, 1}}, 0.0f, N); },
         {"clearTouches cmd", "miss 4 blocks 2", "state Miss"}},
        {"miss in start", BattleState::Start, [](auto& f) { return f.CreateMissCmd({4, {0}}, 0.0f, N); },
         {"clearTouches cmd", "miss 4 blocks 1", "state Miss"}},
        {"second miss ignored", BattleState::Miss, [](auto& f) { return f.CreateMissCmd({4, {0}}, 0.0f, N); }, {}},
        {"miss while dying ignored", BattleState::Die, [](auto& f) { return f.CreateMissCmd({4, {0}}, 0.0f, N); }, {}},
        {"error in music end", BattleState::MusicEnd, [](auto& f) { return f.CreateTouchErrorCmd({1, 0, 2.0f, {}}, 0.0f, N); },
         {"clearTouches cmd", "errorAt 1 lane 0 2.000000", "state Error"}},
        {"second error ignored", BattleState::Error, [](auto& f) { return f.CreateTouchErrorCmd({1, 0, 2.0f, {}}, 0.0f, N); }, {}},
        {"error in miss ignored", BattleState::Miss, [](auto& f) { return f.CreateTouchErrorCmd({1, 0, 2.0f, {}}, 0.0f, N); }, {}},
        {"finish", BattleState::Run, [](auto& f) { return f.CreateFinishCmd({}, 0.0f, N); }, {"endlessTip", "state EndToStart"}},
        {"finish in miss ignored", BattleState::Miss, [](auto& f) { return f.CreateFinishCmd({}, 0.0f, N); }, {}},
        {"start from restart", BattleState::ReStart, [](auto& f) { return f.CreateStartCmd({}, 0.0f, N); },
         {"close BattleStartUI", "state Start"}},
        {"start in run ignored", BattleState::Run, [](auto& f) { return f.CreateStartCmd({}, 0.0f, N); }, {}},
        {"die with revive", BattleState::Die, [](auto& f) { return f.CreateDieCmd({true}, 0.0f, N); }, {"ui relive", "open BattleReliveUI"}},
        {"relive", BattleState::Die, [](auto& f) { return f.CreateReliveCmd({}, 0.0f, N); }, {"ui restart", "state Relive"}},
        {"relive twice ignored", BattleState::Relive, [](auto& f) { return f.CreateReliveCmd({}, 0.0f, N); }, {}},
        {"end", BattleState::Die, [](auto& f) { return f.CreateEndCmd({}, 0.0f, N); }, {"state End"}},
        {"end in run ignored", BattleState::Run, [](auto& f) { return f.CreateEndCmd({}, 0.0f, N); }, {}},
        {"continue", BattleState::Pause, [](auto& f) { return f.CreateContinueCmd({}, 0.0f, N); }, {"state Run"}},
        {"force up", BattleState::Run, [](auto& f) { return f.CreateForceTouchUpCmd({6}, 0.0f, N); }, {"forceUp 6"}},
        {"complete", BattleState::Run, [](auto& f) { return f.CreateTouchCompleteCmd({PlayNodeType::Long, 2.0f, 1.0f}, 0.0f, N); }, {}},
    };
    for (const auto& c : cases) {
        // A fresh battle for each row, so neither the state nor the lines of one case reach the
        // next.
        FakeBattle b;
        b.state = c.from;
        b.Post(c.make(b.factory()));
        // A single Update: a follow-up command posted by the one under test would not have run
        // yet, so the lines belong to that command alone.
        b.manager.Update();
        EXPECT_EQ(b.journal.lines, c.lines) << c.name;
    }
}

// A context whose collaborators are null except for the queue. Commands have to check each pointer
// before use; one that did not would most likely crash the test here.
TEST(BattleCmds, CommandsSkipAbsentCollaborators) {
    class Bare : public IBattleCmdContext {
    public:
        Bare() : manager(*this) {}
        float GetTime() const override { return 0.0f; }
        BattleState GetState() const override { return state; }
        void SwitchState(BattleState s) override { state = s; }
        BattleCmdManager* CMDManager() override { return &manager; }
        IBattleCmdRunController* RunController() override { return nullptr; }
        IBattleCmdEffectManager* EffectManager() override { return nullptr; }
        IBattleCmdBackground* BgManager() override { return nullptr; }
        BattleScoreCollector* ScoreCollector() override { return nullptr; }
        IBattleCmdWindows* Windows() override { return nullptr; }
        BattleCmdManager manager;
        BattleState state = BattleState::Run;
    } bare;
    auto& f = bare.manager.Factory();
    bare.manager.AddCmd(f.CreateTouchCmd({1, TouchType::Down, {}, std::nullopt}, 0.0f, N));
    // The broadest case: in the tests above, this command reaches the effects, the background, the
    // windows and the score, and each of these is null here.
    bare.manager.AddCmd(f.CreateTouchRightCmd({1, TouchType::Down, 0, 0.0f, true, 0, {TouchJudgeType::Right, TouchJudgeQuality::Perfect, 0, 1}}, 0.0f, N));
    bare.manager.AddCmd(f.CreateMoveCmd({}, 0.0f, I));
    bare.manager.AddCmd(f.CreateFinishCmd({}, 0.0f, N));
    bare.manager.Update();
    // The finish command was posted last, so reaching EndToStart shows that the ones before it did
    // not stop the queue, and that the state changes even with no window to show the tip.
    EXPECT_EQ(bare.state, BattleState::EndToStart);
}

// Checks both what the table allows and what it forbids: 17 states against 6 targets make 102
// pairs, of which the 12 listed must be allowed and the other 90 refused.
TEST(BattleState, CommandTransitionsFollowTheTable) {
    using S = BattleState;
    // Written out by hand, so a state added to the enum is not tested until it is added here as
    // well.
    const S all[] = {S::Default, S::Init, S::Prepare, S::Start, S::ReStart, S::EndToStart, S::Run, S::Error, S::Miss,
                     S::Relive, S::Die, S::Finish, S::End, S::MusicEnd, S::Pause, S::Guide_Start, S::Guide_GoalComplete};
    // Each row is a target state followed by the states a command may enter it from. Targets
    // without a row are not checked.
    const std::vector<std::pair<S, std::vector<S>>> table = {
        {S::Start, {S::Prepare, S::ReStart}},
        {S::Error, {S::Run, S::MusicEnd, S::Start}},
        {S::Miss, {S::Run, S::MusicEnd, S::Start}},
        {S::EndToStart, {S::Run, S::MusicEnd}},
        {S::Relive, {S::Die}},
        {S::End, {S::Die}},
    };
    for (const auto& [to, froms] : table) {
        for (S from : all) {
            const bool listed = std::find(froms.begin(), froms.end(), from) != froms.end();
            EXPECT_EQ(IsCmdStateChangeAllowed(from, to), listed) << BattleStateName(from) << " -> " << BattleStateName(to);
        }
    }
}

}  // namespace
}  // namespace game
