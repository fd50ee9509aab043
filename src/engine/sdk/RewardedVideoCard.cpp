/*
 * Puts the state of the rewarded video on screen and supplies the clock that moves it. Awake
 * registers the component with the SDK singleton and builds the objects once. After that, Update
 * advances the SDK and then copies its state to the card, and LateUpdate copies it again. The SDK
 * owns the video's state; this side keeps references to the built parts and one flag for what is
 * currently displayed.
 */
#include "engine/sdk/RewardedVideoCard.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/EventSystem.h"
#include "engine/render/Button.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/sdk/RewardedVideoSdk.h"

namespace engine {

namespace {

GameObject* Child(const char* name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 position,
                  Vector2 size) {
    GameObject* go = GameObject::CreateUI(name, &parent->transform());
    RectTransform* rt = go->rectTransform();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return go;
}

Text* AddText(GameObject* go, const std::string& text, int size, TextAnchor alignment) {
    Text* t = go->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = size;
    t->alignment = alignment;
    t->SetColor(Color::white());
    return t;
}

}  // namespace

// Rounds up, so 4.2 gives "Reward in 5 s" and 0 appears only once no time is left. Negative and
// NaN values fail the comparison and also give 0, so they never reach the cast.
std::string RewardedVideoCard::CountdownText(float remaining) {
    int seconds = remaining > 0 ? static_cast<int>(std::ceil(remaining)) : 0;
    return "Reward in " + std::to_string(seconds) + " s";
}

void RewardedVideoCard::Awake() {
    RewardedVideoSdk::Get().AttachManager(this);
    Build();
}

// The SDK compares the pointer, so destroying a card that was not the registered one leaves the
// registered manager in place.
void RewardedVideoCard::OnDestroy() { RewardedVideoSdk::Get().DetachManager(this); }

void RewardedVideoCard::Build() {
    GameObject* root = gameObject();
    // Returning here leaves the part references empty. Sync tests each before use, so the
    // countdown still runs without a picture.
    if (!root->rectTransform()) return;  // the card needs a user-interface object to draw on
    Canvas* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = SORTING_ORDER;

    // The card is built inactive; Sync shows it while a video is on.
    GameObject* card = Child("Card", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Must agree with shown_, which starts false: Sync switches the card only on a change.
    card->SetActive(false);
    card_ = card;

    Image* shade = card->AddComponent<Image>();
    shade->SetColor({0, 0, 0, 0.85f});

    GameObject* panel = Child("Panel", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 460});
    panel->AddComponent<Image>()->SetColor({0.16f, 0.17f, 0.2f, 1});

    AddText(Child("Title", panel, {0, 1}, {1, 1}, {0, -50}, {-200, 60}), "Advert", 40, TextAnchor::MiddleCenter);
    AddText(Child("Note", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {520, 140}),
            "Adverts are not shown on this computer. Let the countdown run out to earn the reward, or close "
            "the card to go without it.",
            24, TextAnchor::MiddleCenter);
    countdown_ = AddText(Child("Countdown", panel, {0, 0}, {1, 0}, {0, 70}, {-60, 60}), CountdownText(0), 36,
                         TextAnchor::MiddleCenter);

    GameObject* closeObj = Child("Close", panel, {1, 1}, {1, 1}, {-50, -50}, {72, 72});
    closeObj->AddComponent<Image>()->SetColor({0.35f, 0.36f, 0.4f, 1});
    Button* button = closeObj->AddComponent<Button>();
    // Captures nothing and goes through the singleton, so the listener holds no pointer to this
    // component. Close does nothing when no video is on.
    button->onClick.AddListener([] { RewardedVideoSdk::Get().Close(); });
    close_ = button;
    AddText(Child("Label", closeObj, {0, 0}, {1, 1}, {0, 0}, {0, 0}), "X", 36, TextAnchor::MiddleCenter);

    // Sits under the root rather than the card, so Sync can switch it separately.
    GameObject* input = GameObject::CreateUI("Input", &root->transform());
    input->SetActive(false);
    input->AddComponent<EventSystem>();
    input_ = input;
}

// Advancing before Sync means the text shows this frame's remaining time, and a video that ends
// here is hidden in the same frame.
void RewardedVideoCard::Update() {
    RewardedVideoSdk::Get().Advance(Time::unscaledDeltaTime());
    Sync();
}

void RewardedVideoCard::Sync() {
    const RewardedVideoSdk& sdk = RewardedVideoSdk::Get();
    bool showing = sdk.showing() && RewardedVideoSdk::Get().managerPresent();
    if (showing != shown_) {
        shown_ = showing;
        if (GameObject* card = card_.get()) card->SetActive(showing);
        if (GameObject* input = input_.get()) {
            if (showing) input->SetActive(EventSystem::current() == nullptr);
            else input->SetActive(false);
        }
    }
    // Outside the change test above, because the remaining time falls while the card stays shown.
    if (showing)
        if (Text* t = countdown_.get()) t->SetText(CountdownText(sdk.remaining()));
}

}  // namespace engine
