#pragma once
// The main window: star, crown and gold totals, the preview of the last finished song (or of the song
// whose card was tapped), and the song list scrolled to the song entered last.
#include "engine/core/Object.h"
#include "ui/windows/UIObject.h"

namespace engine {
class AudioSource;
class Button;
class GameObject;
class Text;
class VerticalLayoutGroup;
}  // namespace engine

namespace game {

class SongUI;

class MainUI : public UIObject {
public:
    static inline const std::string SONG_ITEM_PATH = "Prefab/UI/SongUI";

    int songID = 1;
    engine::Ref<engine::Text> starTxt, crownTxt, goldTxt;
    engine::Ref<engine::GameObject> mask;
    engine::Ref<engine::VerticalLayoutGroup> songRoot;
    engine::Ref<engine::GameObject> listEnd;
    engine::Ref<engine::AudioSource> audioCom;
    // The header's TIMING button: opens the timing check (CalibrationUI).
    engine::Ref<engine::Button> timingBtn;
    // The header's gear: opens the settings window (SettingsUI).
    engine::Ref<engine::Button> settingsBtn;
    float focusOffset = 0;

    void OnOpen(const UIParam& parameter) override;
    // A song is about to start: block the list and stop the preview.
    void OnSelectSong();
    // A song's card was tapped: it becomes the selected song and its preview plays.
    void SelectSong(SongUI* entry);
    // The song whose preview plays (the last finished one until a card is tapped).
    int PreviewSongID() const { return songID; }

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void OnUpdate() override;

private:
    void PlayPreview();
    void ShowGold();
    engine::Ref<SongUI> selected_;
    int goldShown_ = -1;
};

}  // namespace game
