/*
 * Adds a user-interface string to the draw list, with its font size converted from the text's own
 * units to screen pixels. BeginCommand starts the command, and Draw adds size, alignment and
 * string; LoadSettings supplies these from a template.
 */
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
    const ScreenMapping screen = ScreenMappingFor(*gameObject());
    // Subtracting two mapped points cancels the screen offset and leaves the length of one world
    // unit in pixels. Font size 24 with a y scale of 0.5 and a probe length of 2 gives 24 pixels.
    Vector2 probe = screen.Apply({0, 1}) - screen.Apply({0, 0});
    cmd.fontSize = static_cast<float>(fontSize) * std::fabs(s.y) * std::hypot(probe.x, probe.y);
    cmd.alignment = static_cast<int>(alignment);
    cmd.text = text_;
}

void Text::LoadSettings(const nlohmann::json& s, const ObjectResolver&) {
    LoadGraphicSettings(s);
    if (s.contains("text") && s["text"].is_string()) text_ = s["text"].get<std::string>();
    // Clamped before it becomes an int: a template may hold a number no int can take.
    if (s.contains("fontSize") && s["fontSize"].is_number())
        fontSize = static_cast<int>(std::clamp(s["fontSize"].get<double>(), -1e6, 1e6));
    // The range 0 to 8 matches the nine TextAnchor values, so the cast cannot yield one outside
    // the enum.
    if (s.contains("alignment") && s["alignment"].is_number_integer())
        alignment = static_cast<TextAnchor>(std::clamp(s["alignment"].get<int>(), 0, 8));
}

}  // namespace engine
