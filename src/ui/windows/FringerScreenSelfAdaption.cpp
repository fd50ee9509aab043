/*
 * Shifts or shortens the listed rectangles once, at Awake, on screens with a cut-out. The changes
 * are relative to the current layout, so running them twice would apply them twice.
 */
#include "ui/windows/FringerScreenSelfAdaption.h"

#include "ui/windows/DeviceHelper.h"
#include "ui/windows/UiSettings.h"

namespace game {

void FringerScreenSelfAdaption::Awake() {
    DeviceHelper* helper = DeviceHelper::Instance();
    if (!helper || !helper->IsNotchScreen()) return;
    float notch = helper->NotchWidth();
    // With a notch of 80 and an offset of 30, these rectangles move down by 50.
    for (auto& ref : fringeAdeptArr_Pos)
        if (auto* rt = ref.get()) rt->anchoredPosition.y += offset - notch;
    for (auto& ref : fringeAdeptArr_Size) {
        auto* rt = ref.get();
        if (!rt) continue;
        // The same numbers give a cut of 50; with a pivot of 0.5 the rectangle moves down 25,
        // which holds the bottom edge in place.
        float cut = notch - offset;
        rt->sizeDelta.y -= cut;
        rt->anchoredPosition.y += -cut * rt->pivot.y;
    }
}

namespace {
// A missing key keeps the current list; an array replaces it, leaving out names that resolve to no
// rect transform.
void ReadRects(const nlohmann::json& s, const char* key, const engine::ObjectResolver& r,
               std::vector<engine::Ref<engine::RectTransform>>& out) {
    auto it = s.find(key);
    if (it == s.end() || !it->is_array()) return;
    out.clear();
    for (const auto& p : *it)
        if (p.is_string())
            if (auto* go = r.FindObject(p.get<std::string>()); go && go->rectTransform())
                out.emplace_back(go->rectTransform());
}
}  // namespace

void FringerScreenSelfAdaption::LoadSettings(const nlohmann::json& s, const engine::ObjectResolver& r) {
    settings::Read(s, "offset", offset);
    ReadRects(s, "fringeAdeptArr_Pos", r, fringeAdeptArr_Pos);
    ReadRects(s, "fringeAdeptArr_Size", r, fringeAdeptArr_Size);
}

}  // namespace game
