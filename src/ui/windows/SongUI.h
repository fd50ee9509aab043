#pragma once
// One entry of the song list: the song, its best score and medals, and a start button whose face
// and action follow how the song is unlocked (play, video, gold, or locked until enough stars).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

class MainUI;
class MedalUISetter;
class Music_TableItem;

class SongUI : public engine::Component {
public:
    // What the start button does.
    enum class StartAction { None, Normal, Video, Gold, Locked, Unavailable };

    engine::Ref<engine::Button> startBtn;
    engine::Ref<engine::Text> nameTxt, singerTxt, sorceTxt, priceTxt, unlockTxt;
    engine::Ref<engine::Image> iconImg;
    engine::Ref<engine::GameObject> playBtn, adBtn, goldBtn, btnEffect, newUnlockFlag, lockObj;
    engine::Ref<MedalUISetter> medalSetter;
    engine::Ref<engine::Button> removeBtn;  // shown on the player's own songs
    engine::Ref<engine::Button> practiceBtn;  // made on first use, under the start button
    engine::Ref<engine::GameObject> difficulty;   // five marks "M0".."M4", lit as the chart is hard
    engine::Ref<engine::GameObject> selectedObj;  // lit while the song is the selected one

    const Music_TableItem* musicRes = nullptr;
    engine::Ref<MainUI> mainUI;
    std::string from;

    void Init(const Music_TableItem* row, MainUI* main);
    // The best accuracy the play history holds for the song, beside its best score (hidden without one).
    void ShowBestAccuracy(int songId);
    StartAction Action() const { return action_; }
    // How many difficulty marks are lit (0: the chart's difficulty is unknown).
    int DifficultyShown() const { return marks_; }
    void SetSelected(bool on);

    // The start actions (the button calls the one Init chose).
    void StartNormal();
    void StartGold();
    void StartVideo();
    // Asks, then removes the player's own song with its records.
    void AskRemove();
    // Opens the practice choice for the song.
    void OpenPractice();

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

private:
    void SetIcon();
    void ShowTitleAndDifficulty(const Music_TableItem& row);
    int marks_ = 0;
    int titleSize_ = 0;  // the template's title size
    void Attach(StartAction action);
    // Practice is offered on a song that plays at once, never on one still to unlock or pay for.
    void ShowPractice(bool offered);
    void StartSong();
    StartAction action_ = StartAction::None;
};

}  // namespace game
