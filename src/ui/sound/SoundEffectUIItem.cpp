/*
 * Connects one pointer event of an object to a named sound, which SoundEffectManager plays as a
 * one-shot. Awake registers the listener under the trigger type held at that moment, so the
 * settings must be loaded before it to choose the event. The sound name is read at each event, so
 * a later change of it still takes effect.
 */
#include "ui/sound/SoundEffectUIItem.h"

#include <array>

#include "engine/core/GameObject.h"
#include "ui/sound/SoundEffectManager.h"
#include "ui/windows/UiSettings.h"

namespace game {

void SoundEffectUIItem::Awake() {
    // An object without an event trigger gets one, so the sound is never silently lost.
    auto* trigger = GetComponent<engine::EventTrigger>();
    if (!trigger) trigger = gameObject()->AddComponent<engine::EventTrigger>();
    engine::Ref<SoundEffectUIItem> self(this);
    trigger->AddListener(triggerType, [self](engine::PointerEventData&) {
        // The listener belongs to the trigger, so it checks that this component still exists
        // before using its name.
        SoundEffectUIItem* me = self.get();
        if (!me) return;
        if (auto* mgr = SoundEffectManager::Instance()) mgr->PlaySoundEffectOneShot(me->soundEffectName);
    });
}

void SoundEffectUIItem::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver&) {
    settings::Read(s, "soundEffectName", soundEffectName);
    // The order is the numbering: a name's index is cast to the enum, so "PointerDown" and 2
    // choose the same event.
    static const std::array<const char*, 17> names = {
        "PointerEnter", "PointerExit", "PointerDown", "PointerUp", "PointerClick", "Drag",
        "Drop", "Scroll", "UpdateSelected", "Select", "Deselect", "Move",
        "InitializePotentialDrag", "BeginDrag", "EndDrag", "Submit", "Cancel"};
    auto it = s.find("triggerType");
    if (it == s.end()) return;
    if (it->is_number_integer()) {
        int v = it->get<int>();
        if (v >= 0 && v < static_cast<int>(names.size())) triggerType = static_cast<engine::EventTriggerType>(v);
    } else if (it->is_string()) {
        for (size_t i = 0; i < names.size(); ++i)
            if (it->get_ref<const std::string&>() == names[i]) triggerType = static_cast<engine::EventTriggerType>(i);
    }
}

}  // namespace game
