#pragma once
#include "ui/anim/AlphaFades.h"

namespace game {

// Fades one sprite renderer (its own by default) from `from` to `to`.
class AlphaTweenForSprite : public SingleAlphaTween<engine::SpriteRenderer> {};

}  // namespace game
