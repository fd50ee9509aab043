#pragma once
#include "ui/anim/AlphaFades.h"

namespace game {

// Fades several sprite renderers together (every sprite renderer below it when none are set).
class AlphaTweenForSprites : public GroupAlphaTween<engine::SpriteRenderer> {};

}  // namespace game
