#include "engine/render/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace engine {

void Text::Draw(DrawList& list) {
    if (text_.empty() || !rectTransform() || drawColor().a <= 0) return;
    DrawCommand& cmd = BeginCommand(list, DrawKind::Text);
    Vector3 s = transform().lossyScale();
    Vector2 probe = WorldToScreen(*gameObject(), {0, 1}) - WorldToScreen(*gameObject(), {0, 0});
    cmd.fontSize = static_cast<float>(fontSize) * std::fabs(s.y) * std::hypot(probe.x, probe.y);
    cmd.alignment = static_cast<int>(alignment);
    cmd.text = text_;
}

void Text::LoadSettings(const nlohmann::json& s, const ObjectResolver&) {
    LoadGraphicSettings(s);
    if (s.contains("text") && s["text"].is_string()) text_ = s["text"].get<std::string>();
    if (s.contains("fontSize") && s["fontSize"].is_number()) fontSize = s["fontSize"].get<int>();
    if (s.contains("alignment") && s["alignment"].is_number_integer())
        alignment = static_cast<TextAnchor>(std::clamp(s["alignment"].get<int>(), 0, 8));
}

}  // namespace engine
