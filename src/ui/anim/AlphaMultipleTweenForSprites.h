#pragma once
#include "ui/anim/AlphaFades.h"

namespace game {

// Fades several sprite renderers, each relative to the alpha it had when the component was created.
class AlphaMultipleTweenForSprites : public RelativeGroupAlphaTween<engine::SpriteRenderer> {};

}  // namespace game
