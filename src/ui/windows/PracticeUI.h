#pragma once
// The practice choice for one song, opened from its row in the song list (with the song's id): the
// speed (0.5×, 0.75×, 1.0×) and where to start (the beginning, a third or two thirds in), then Play
// starts the practice run; Cancel, the back key and Escape close it. The last choice is offered again.
#include <vector>

#include "app/PracticeSettings.h"
#include "engine/core/Object.h"
#include "ui/windows/UIObject.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class PracticeUI : public UIObject {
public:
    engine::Ref<engine::Text> songTxt;
    int titleSize_ = 0;  // the template's title size (long titles are set smaller)
    std::vector<engine::Ref<engine::Button>> speedBtns, fromBtns;  // in the order of SPEEDS, thirds 0..2
    engine::Ref<engine::Button> playBtn, cancelBtn;

    static constexpr float SPEEDS[3] = {0.5f, 0.75f, 1.0f};

    void OnOpen(const UIParam& parameter) override;
    void ChooseSpeed(int index);
    void ChooseStart(int third);
    void OnPlayClick();

    int SongId() const { return songId_; }
    const PracticeSettings& Choice() const { return choice_; }

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;

private:
    // The chosen buttons bright, the others dimmed.
    void ShowChoice();

    int songId_ = 0;
    PracticeSettings choice_;
};

}  // namespace game
