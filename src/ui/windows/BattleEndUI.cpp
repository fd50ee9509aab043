/*
 * Shows the result of a run and starts whatever the player picks next. OnOpen takes an InputData,
 * fills the card, chooses the next song, builds or refills the breakdown and the Watch button, and
 * finally shows one of two button panels. The click handlers rely on what OnOpen stored: the song
 * id, the medal, the next song, the practice settings and a copy of the whole result. A next song
 * that needs a video goes through RequestVideo, whose callback starts the song once the reward is
 * reported; other starts go straight to PlayerDataMgr.
 */
#include "ui/windows/BattleEndUI.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "battle/BattlePreloader.h"
#include "battle/BattleReplay.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/system/Paths.h"
#include "engine/core/Transform.h"
#include "engine/render/Button.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "progress/PlayerDataMgr.h"
#include "tables/TableMgr.h"
#include "ui/windows/TextFit.h"
#include "ui/windows/ADLoadingUI.h"
#include "ui/anim/AnchoredPositionTween.h"
#include "ui/windows/MedalUISetter.h"
#include "ui/windows/NextSongChoice.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/UiRefs.h"
#include "ui/windows/UiServices.h"

namespace game {

namespace {

// Null when there is no manager or it returns no data for the song; OnOpen then takes the best
// score as 0. ChooseNextSong also receives this function, to look up songs by itself.
const StageData* Stage(int songId) {
    return PlayerDataMgr::singleton() ? PlayerDataMgr::singleton()->GetStageData(songId) : nullptr;
}

Music_TableItem* Row(int songId) {
    return TableMgr::singleton() ? TableMgr::singleton()->MusicTable.GetItemByID(songId) : nullptr;
}

void StartGame(int songId, const std::string& source) {
    if (PlayerDataMgr* p = PlayerDataMgr::singleton()) p->StartGame(songId, source);
}

// Characters, not bytes: a song name may hold letters outside ASCII.
size_t CharCount(const std::string& s) {
    // UTF-8 continuation bytes have the top bits 10 and are skipped: "é" is the bytes C3 A9, of
    // which only C3 is counted, giving 1.
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Searches depth first at any level: a child's whole subtree comes before its next sibling, and
// the first match wins. The root itself is not compared.
engine::GameObject* FindDescendant(engine::GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    for (const auto& child : root->children()) {
        if (child->name == name) return child.get();
        if (auto* found = FindDescendant(child.get(), name)) return found;
    }
    return nullptr;
}

ADLoadingUI* WaitingWindow() {
    return UIMgr::singleton() ? UIMgr::singleton()->FindUIObject<ADLoadingUI>("ADLoadingUI") : nullptr;
}

void CloseWaitingWindow() {
    if (UIMgr* ui = UIMgr::singleton()) ui->Close("ADLoadingUI");
}

}  // namespace

// A parameter of another type leaves the window as it stands. The choice of panel comes last
// because it depends on the medal, on the next song and on practice having cleared that song.
void BattleEndUI::OnOpen(const UIParam& parameter) {
    const InputData* data = std::any_cast<InputData>(&parameter);
    if (!data) return;
    medal = data->medal;
    id = data->id;
    const Music_TableItem* row = Row(id);
    if (auto* t = songTxt.get()) {
        // Row goes through TableMgr, so a row that is not null proves the singleton exists.
        t->SetText(row ? TableMgr::singleton()->DisplayTitle(*row) : std::string());
        FitOnOneLine(*t, titleSize_);
    }
    if (auto* m = medalSetter.get()) m->SetMedal(medal);
    if (auto* t = scoreTxt.get()) t->SetText(std::to_string(data->score));

    // The run's result is stored after this window opens, so this is the best before the run.
    const StageData* stage = Stage(id);
    const int best = stage ? stage->maxScore : 0;
    // Only a strictly higher score is a new record: with a best of 5000, a run of 5000 shows the
    // old record line.
    if (auto* t = recordTxt.get()) t->SetText(best < data->score ? "New record" : "Highest record : " + std::to_string(best));

    nextId = -1;
    nextNeedsVideo_ = false;
    std::vector<Music_TableItem*> rows;
    if (TableMgr::singleton()) rows = TableMgr::singleton()->MusicTable.Items();
    if (const Music_TableItem* next = ChooseNextSong(rows, id, Stage)) {
        nextId = next->id;
        // The need for a video is settled here and kept, so the flag on the card and the later
        // click on the next button agree.
        nextNeedsVideo_ = IsNeedVedio(next, Stage(nextId));
        const std::string nextTitle = TableMgr::singleton()->DisplayTitle(*next);
        if (auto* t = nextSongTxt.get()) t->SetText(nextTitle);
        refs::SetActive(adFlag_Next, nextNeedsVideo_);
        if (auto* tween = flowTween.get()) {
            // Longer titles travel further left, and the duration follows the distance to keep the
            // speed even. With the default 20 per character, a title of 10 characters moves the
            // target by 200; a distance of 300 at the default speed of 60 gives a duration of 5.
            tween->to.x -= flowOffsetPerChar * static_cast<float>(CharCount(nextTitle));
            tween->duration = std::fabs(tween->to.x - tween->from.x) / flowSpeed;
            tween->Play();
        }
    }

    ShowBreakdown(*data);
    // The parameter belongs to the caller, so a copy is kept for OnWatchClick, which runs long
    // after this call.
    shown_ = *data;
    ShowWatch(*data);

    // A practice run kept nothing and leads on to nothing: the window says so and offers to practise
    // again or go back.
    practice_ = data->practice;
    if (engine::GameObject* title = gameObject()->Find("Card/Result")) {
        if (auto* t = title->GetComponent<engine::Text>()) {
            // The template's title is saved before the first overwrite, so a normal run after a
            // practice run can get it back.
            if (resultTitle_.empty()) resultTitle_ = t->text();
            t->SetText(practice_ ? "PRACTICE " + practice_->SpeedLabel() + " \u00b7 " + practice_->StartLabel() : resultTitle_);
        }
    }
    if (practice_) {
        if (auto* t = recordTxt.get()) t->SetText("Practice \u2014 no records, no rewards");
        // Clearing the id also settles the panel below: a practice run shows the back panel
        // whatever its medal.
        nextId = -1;
    }

    // Needs both a medal and a next song: a run with medal 0 gets the back panel even if a next
    // song was found.
    const bool offerNext = medal >= 1 && nextId > 0;
    WireButtons(offerNext ? nextRoot.get() : backRoot.get());
    refs::SetActive(nextRoot, offerNext);
    refs::SetActive(backRoot, !offerNext);
}

namespace {

// Fixed digits through to_chars, so no C locale turns the point into a comma.
std::string Fixed(double value, int digits) {
    // to_chars writes no terminating zero, so the string is built from the range up to end. A
    // value too long for the buffer gives "?".
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

// Both anchors sit at the parent's centre, so positions are offsets from that centre and sizeDelta
// is the actual size.
engine::GameObject* UiChild(engine::GameObject* parent, const char* name, engine::Vector2 position, engine::Vector2 size,
                            engine::Vector2 pivot = {0.5f, 0.5f}) {
    engine::GameObject* go = engine::GameObject::CreateUI(name, &parent->transform());
    engine::RectTransform* rect = go->rectTransform();
    rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
    rect->pivot = pivot;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return go;
}

engine::Text* UiText(engine::GameObject* parent, const char* name, engine::Vector2 position, engine::Vector2 size, int fontSize,
                     engine::Color color, engine::TextAnchor alignment) {
    auto* text = UiChild(parent, name, position, size)->AddComponent<engine::Text>();
    text->fontSize = fontSize;
    text->alignment = alignment;
    text->SetColor(color);
    return text;
}

}  // namespace

// Each bin is 20 ms wide. An offset of 0 gives 150 / 20 = 7.5, so bin 7, the middle one, which
// covers -10 up to but not including +10. An offset of exactly +150 gives 15 and is clamped to 14;
// -200 gives -3 and is clamped to 0.
std::array<int, BattleEndUI::HISTOGRAM_BINS> BattleEndUI::Histogram(const std::vector<double>& offsetsMs) {
    std::array<int, HISTOGRAM_BINS> bins{};
    for (double o : offsetsMs) {
        const int bin = static_cast<int>(std::floor((o + HISTOGRAM_MS) / BIN_MS));
        ++bins[static_cast<size_t>(std::clamp(bin, 0, HISTOGRAM_BINS - 1))];
    }
    return bins;
}

std::array<std::string, 3> BattleEndUI::BreakdownTexts(const BattleAccuracySummary& a) {
    std::array<std::string, 3> lines;
    lines[0] = "Accuracy " + Fixed(a.accuracy, 2) + "%   Max combo " + std::to_string(a.longestCombo);
    lines[1] = "Perfect " + std::to_string(a.perQuality[0]) + "  Great " + std::to_string(a.perQuality[1]) + "  Good " +
               std::to_string(a.perQuality[2]) + "  NotBad " + std::to_string(a.perQuality[3]) + "\nMiss " + std::to_string(a.misses) +
               "  Wrong " + std::to_string(a.errors) + "  Broken holds " + std::to_string(a.breaks);
    // Only a positive mean gets a sign added, as a negative one brings its own: 4.2 reads "+4.2"
    // and -4.2 reads "-4.2".
    lines[2] = "Offset " + std::string(a.offsetMeanMs > 0 ? "+" : "") + Fixed(a.offsetMeanMs, 1) + " ms, spread " +
               Fixed(a.offsetSdMs, 1) + " ms   Early " + std::to_string(a.early) + "  Late " + std::to_string(a.late);
    return lines;
}

void BattleEndUI::ShowBreakdown(const InputData& data) {
    engine::GameObject* root = gameObject();
    if (!root) return;
    // Between the result card and the next-song bar.
    static constexpr float WIDTH = 640, HEIGHT = 140, BAR_AREA = 96, BAR_WIDTH = 12, BAR_GAP = 3;
    engine::GameObject* panel = root->Find("Breakdown");
    // The children's names are the link between building and filling: later opens find the panel,
    // the texts and the bars by name, so a renamed child would no longer be updated.
    if (!panel) {
        panel = UiChild(root, "Breakdown", {0, -190}, {WIDTH, HEIGHT});
        panel->AddComponent<engine::Image>()->SetColor({0.10f, 0.08f, 0.22f, 0.85f});
        const engine::Color soft{0.86f, 0.84f, 0.97f, 1.0f};
        UiText(panel, "AccuracyTxt", {-100, 46}, {420, 32}, 24, {1.0f, 0.85f, 0.35f, 1.0f}, engine::TextAnchor::MiddleLeft);
        UiText(panel, "CountsTxt", {-100, 0}, {420, 52}, 17, soft, engine::TextAnchor::MiddleLeft);
        UiText(panel, "OffsetTxt", {-100, -46}, {420, 28}, 16, soft, engine::TextAnchor::MiddleLeft);
        // 15 bars of 12 and 14 gaps of 3 make 180 + 42 = 222.
        const float histogramWidth = HISTOGRAM_BINS * BAR_WIDTH + (HISTOGRAM_BINS - 1) * BAR_GAP;
        engine::GameObject* histogram = UiChild(panel, "Histogram", {215, 6}, {histogramWidth, BAR_AREA});
        for (int i = 0; i < HISTOGRAM_BINS; ++i) {
            const std::string name = "Bar" + std::to_string(i);
            // Centre of bar i, measured from the middle of the histogram: bar 0 lies at -111 + 6 =
            // -105, bar 7 at 0 and bar 14 at 105.
            const float x = -histogramWidth / 2 + BAR_WIDTH / 2 + static_cast<float>(i) * (BAR_WIDTH + BAR_GAP);
            // Bars grow up from the histogram's floor.
            auto* bar = UiChild(histogram, name.c_str(), {x, -BAR_AREA / 2}, {BAR_WIDTH, 0}, {0.5f, 0.0f})->AddComponent<engine::Image>();
            // Early bins blue, the middle one (on the beat) green, late bins orange.
            const int middle = HISTOGRAM_BINS / 2;
            bar->SetColor(i < middle ? engine::Color{0.35f, 0.65f, 1.0f, 1.0f}
                                     : i == middle ? engine::Color{0.40f, 0.90f, 0.50f, 1.0f} : engine::Color{1.0f, 0.60f, 0.30f, 1.0f});
        }
        auto* beat = UiChild(histogram, "Beat", {0, 0}, {1, BAR_AREA})->AddComponent<engine::Image>();
        beat->SetColor({1, 1, 1, 0.35f});
        UiText(panel, "EarlyTxt", {215 - histogramWidth / 2 + 20, -54}, {60, 20}, 14, soft, engine::TextAnchor::MiddleLeft)->SetText("early");
        UiText(panel, "LateTxt", {215 + histogramWidth / 2 - 20, -54}, {60, 20}, 14, soft, engine::TextAnchor::MiddleRight)->SetText("late");
    }
    const std::array<std::string, 3> lines = BreakdownTexts(data.accuracy);
    // Must stay in the order of BreakdownTexts, since name and line are paired by index.
    const char* names[3] = {"AccuracyTxt", "CountsTxt", "OffsetTxt"};
    for (int i = 0; i < 3; ++i) {
        if (engine::GameObject* go = panel->Find(names[i])) {
            if (auto* text = go->GetComponent<engine::Text>()) text->SetText(lines[static_cast<size_t>(i)]);
        }
    }
    const std::array<int, HISTOGRAM_BINS> bins = Histogram(data.offsetsMs);
    // At least 1, so a run without presses does not divide by zero. The fullest bin takes the
    // whole 96 units: with a most of 40, a count of 10 is 24 high.
    const int most = std::max(1, *std::max_element(bins.begin(), bins.end()));
    for (int i = 0; i < HISTOGRAM_BINS; ++i) {
        engine::GameObject* go = panel->Find("Histogram/Bar" + std::to_string(i));
        if (!go) continue;
        const int count = bins[static_cast<size_t>(i)];
        // A bin with presses shows at least a sliver.
        const float height = count == 0 ? 0.0f : std::max(2.0f, BAR_AREA * static_cast<float>(count) / static_cast<float>(most));
        go->rectTransform()->sizeDelta = {BAR_WIDTH, height};
    }
}

// The static outlives any one window, so the result is still there after the battle has replaced
// this one.
std::optional<BattleEndUI::InputData>& BattleEndUI::Watched() {
    static std::optional<InputData> watched;
    return watched;
}

void BattleEndUI::ShowWatch(const InputData& data) {
    engine::GameObject* root = gameObject();
    if (!root) return;
    engine::GameObject* button = root->Find("WatchBtn");
    if (!button) {
        // Inside the result card, beside the disc and under the record: clear of the buttons under
        // the breakdown in either layout (try again and menu, or the next song's card).
        button = UiChild(root, "WatchBtn", {225, -55}, {150, 52});
        button->AddComponent<engine::Image>()->SetColor({0.36f, 0.28f, 0.72f, 1.0f});
        button->AddComponent<engine::Button>()->onClick.AddListener([this] { OnWatchClick(); });
        UiText(button, "Txt", {0, 0}, {150, 52}, 24, {1, 1, 1, 1}, engine::TextAnchor::MiddleCenter)->SetText("Watch");
    }
    // The button is made even for a run without a replay and then hidden, so a later open only has
    // to switch it.
    button->SetActive(!data.replayFile.empty());
}

void BattleEndUI::OnWatchClick() {
    if (shown_.replayFile.empty()) return;
    const std::filesystem::path file = std::filesystem::path(engine::Paths::persistentDataPath()) / BattleReplay::FOLDER / shown_.replayFile;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto replay = std::make_shared<BattleReplay>();
    std::string error;
    // A file that did not open leaves the stream failed, so parsing is skipped and error stays
    // empty; the log line then uses its own words.
    if (!in || !BattleReplay::FromText(text.str(), *replay, error)) {
        // Gone or damaged since the run: say so where the player looks, and keep the result window.
        engine::Log::Warning("the replay " + file.string() + " cannot be watched: " + (in ? error : "it cannot be read"));
        if (engine::GameObject* button = gameObject() ? gameObject()->Find("WatchBtn") : nullptr) {
            if (engine::GameObject* label = button->Find("Txt"))
                if (auto* t = label->GetComponent<engine::Text>()) t->SetText("No replay");
        }
        return;
    }
    // Reached only with a replay that parsed, so a failed attempt leaves the earlier watched
    // result alone. The result, the seed and the armed replay are all in place before StartGame
    // begins the battle.
    Watched() = shown_;
    if (BattlePreloader* preloader = BattlePreloader::Instance()) preloader->SetNextSeed(replay->seed);
    ReplayPlaybackSlot::Arm(replay);
    UiServices::Get().ReportClickBtn(id, "Watch");
    StartGame(id, "Watch");
}

void BattleEndUI::WireButtons(engine::GameObject* panel) {
    if (!panel) return;
    // One list of names serves both panels: a button the given panel does not have is skipped.
    auto wire = [panel](const char* name, std::function<void()> fn) {
        engine::GameObject* go = FindDescendant(panel, name);
        if (auto* b = go ? go->GetComponent<engine::Button>() : nullptr) b->onClick.AddListener(std::move(fn));
    };
    wire("MainBtn", [this] { OnMainClick(); });
    wire("ReplayBtn", [this] { OnReplayClick(); });
    wire("NextBtn", [this] { OnNextClick(); });
}

void BattleEndUI::OnMainClick() {
    if (!practice_) UiServices::Get().ReportClickBtn(id, "MainMenu");
    UiServices::Get().EnterGame();
}

void BattleEndUI::OnReplayClick() {
    if (practice_) {
        // Practises again with the settings of the run just shown, and returns before the report
        // made for a normal replay.
        if (PlayerDataMgr* p = PlayerDataMgr::singleton()) p->StartPractice(id, *practice_);
        return;
    }
    const std::string source = medal >= 1 ? "Replay_3" : "Replay_2";
    StartGame(id, source);
    UiServices::Get().ReportClickBtn(id, source);
}

void BattleEndUI::OnNextClick() {
    // No next song, as after practice or when none was found, leads back to the menu.
    if (nextId <= 0) {
        UiServices::Get().EnterGame();
        return;
    }
    if (nextNeedsVideo_) RequestVideo(nextId, "Next_Level");
    else StartGame(nextId, "Next_Level");
    UiServices::Get().ReportClickBtn(id, "Next_Level");
}

// The callback captures the song and source by value and nothing of this window, so the reward
// still starts the song if the window has closed meanwhile.
void BattleEndUI::RequestVideo(int songId, const std::string& source) {
    if (UIMgr* ui = UIMgr::singleton()) ui->Open("ADLoadingUI");
    UiServices::Get().ReportClickBtn(songId, "ADUnlock");
    UiServices::Get().ShowRewardVideoAD(AdsSceneIds::unlockSong, [songId, source](AdsState state) {
        switch (state) {
            case AdsState::Open:
                if (ADLoadingUI* w = WaitingWindow()) w->CloseClock();
                break;
            case AdsState::Close: CloseWaitingWindow(); break;
            // Only this state starts the song; closing the video merely removes the waiting
            // window.
            case AdsState::Rewarded:
                StartGame(songId, source);
                UiServices::Get().ReportADFinish(songId, "ADUnlock");
                CloseWaitingWindow();
                break;
            case AdsState::NotLoaded:
            case AdsState::Fail:
                if (ADLoadingUI* w = WaitingWindow()) w->ShowWarning();
                break;
            default: break;
        }
    });
}

// The breakdown panel and the Watch button have no entry here, because code creates them on the
// first open.
void BattleEndUI::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    LoadWindowSettings(s);
    refs::Read(s, "songTxt", r, songTxt);
    refs::Read(s, "medalSetter", r, medalSetter);
    refs::Read(s, "scoreTxt", r, scoreTxt);
    refs::Read(s, "recordTxt", r, recordTxt);
    refs::Read(s, "nextSongTxt", r, nextSongTxt);
    refs::Read(s, "adFlag_Next", r, adFlag_Next);
    refs::Read(s, "flowTween", r, flowTween);
    settings::Read(s, "flowOffsetPerChar", flowOffsetPerChar);
    settings::Read(s, "flowSpeed", flowSpeed);
    refs::Read(s, "nextRoot", r, nextRoot);
    refs::Read(s, "backRoot", r, backRoot);
}

}  // namespace game
