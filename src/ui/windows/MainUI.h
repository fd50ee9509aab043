#pragma once
// The main window: star and crown totals, the preview of the last finished song, and the song list
// scrolled to the song entered last.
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

class MainUI : public UIObject {
public:
    static inline const std::string SONG_ITEM_PATH = "Prefab/UI/SongUI";

    int songID = 1;
    engine::Ref<engine::Text> starTxt, crownTxt;
    engine::Ref<engine::GameObject> mask;
    engine::Ref<engine::VerticalLayoutGroup> songRoot;
    engine::Ref<engine::GameObject> listEnd;
    engine::Ref<engine::AudioSource> audioCom;
    // The header's TIMING button: opens the timing check (CalibrationUI).
    engine::Ref<engine::Button> timingBtn;
    float focusOffset = 0;

    void OnOpen(const UIParam& parameter) override;
    // A song is about to start: block the list and stop the preview.
    void OnSelectSong();

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;

private:
    void PlayPreview();
};

}  // namespace game
