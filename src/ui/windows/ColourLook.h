#pragma once
// The game's two looks: the usual one, and a colour-blind-safe one in which tile kinds, judgement
// grades and the wrong-touch lane differ by lightness and shape as well as hue. The player's choice is
// the "ColourBlindSafe" preference (0 or 1); it is read when a battle or a window builds, so a change
// shows from the next one on.
#include <string>

#include "engine/system/Preferences.h"

namespace game::colour_look {

inline constexpr const char* PREFERENCE = "ColourBlindSafe";

inline bool SafeLookOn() { return engine::Preferences::GetInt(PREFERENCE, 0) == 1; }

// The tile decorations' skin folder (Battle/NodeBG/<skin>, Battle/NodeEffect/<skin>).
inline std::string TileSkin(bool safe) { return safe ? "ColourSafe" : "Default"; }
inline constexpr const char* SAFE_SKIN = "ColourSafe";

}  // namespace game::colour_look
