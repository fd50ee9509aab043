#pragma once
#include <cstdint>

namespace game {

enum class BattlePlayModeType : int32_t { Normal = 0, Athletics = 1 };

}  // namespace game
