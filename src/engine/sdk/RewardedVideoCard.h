#pragma once
// The manager object of the rewarded-video stand-in: it lives across scenes, advances the shown
// video's countdown every frame in real time (a video runs while the game's time is scaled or stopped)
// and draws the card over everything else: a shade that keeps the pointer off the windows beneath,
// a panel that says plainly it stands in for an advert, the seconds left before the reward, and a
// close button. When no event system runs while a card shows, the card brings its own so the close
// button can still be pressed.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Button;
class EventSystem;
class GameObject;
class Text;

class RewardedVideoCard : public Component {
public:
    static constexpr int SORTING_ORDER = 30000;

    // The card's parts, for tests and for anyone restyling it.
    GameObject* card() const { return card_.get(); }
    Button* closeButton() const { return close_.get(); }
    Text* countdownText() const { return countdown_.get(); }

    // "Reward in 5 s": whole seconds left, rounded up.
    static std::string CountdownText(float remaining);

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override { Sync(); }
    void OnDestroy() override;

private:
    void Build();
    void Sync();

    Ref<GameObject> card_;
    Ref<GameObject> input_;
    Ref<Button> close_;
    Ref<Text> countdown_;
    bool shown_ = false;
};

}  // namespace engine
