#pragma once
#include "ui/anim/AlphaFades.h"

namespace game {

// Fades one user-interface graphic (its own by default) from `from` to `to`; its colour is kept.
class AlphaTween : public SingleAlphaTween<engine::Graphic> {};

}  // namespace game
