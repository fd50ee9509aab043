#pragma once
// The result window: the song, medals and score of the run, the record line, and either a panel
// offering the next song or one to replay or go back to the menu.
#include <string>

#include "engine/core/Object.h"
#include "services/AdsState.h"
#include "ui/UIObject.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class AnchoredPositionTween;
class MedalUISetter;

class BattleEndUI : public UIObject {
public:
    struct InputData {
        int id = 0;
        int score = 0;
        int medal = 0;
    };

    engine::Ref<engine::Text> songTxt;
    engine::Ref<MedalUISetter> medalSetter;
    engine::Ref<engine::Text> scoreTxt;
    engine::Ref<engine::Text> recordTxt;
    engine::Ref<engine::Text> nextSongTxt;
    engine::Ref<engine::GameObject> adFlag_Next;
    engine::Ref<AnchoredPositionTween> flowTween;
    float flowOffsetPerChar = 20;
    float flowSpeed = 60;
    engine::Ref<engine::GameObject> nextRoot;
    engine::Ref<engine::GameObject> backRoot;
    int medal = 0;
    int id = 0;
    int nextId = -1;

    void OnOpen(const UIParam& parameter) override;

    void OnMainClick();
    void OnReplayClick();
    void OnNextClick();
    // Asks for a video that unlocks song `songId`, then starts it from `source`.
    void RequestVideo(int songId, const std::string& source);

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

private:
    void WireButtons(engine::GameObject* panel);
    bool nextNeedsVideo_ = false;
};

}  // namespace game
