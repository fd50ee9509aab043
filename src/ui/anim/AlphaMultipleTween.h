#pragma once
#include "ui/anim/AlphaFades.h"

namespace game {

// Fades several user-interface graphics, each relative to the alpha it had when the component was
// created, so a half-transparent part stays half as visible as the rest.
class AlphaMultipleTween : public RelativeGroupAlphaTween<engine::Graphic> {};

}  // namespace game
