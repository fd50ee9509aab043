#pragma once
#include <cstdint>

namespace game {

// Practice: a slower or partial run without failing that stores nothing (BattlePlayMode_Practice).
enum class BattlePlayModeType : int32_t { Normal = 0, Athletics = 1, Practice = 2 };

}  // namespace game
