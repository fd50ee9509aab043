#pragma once
#include "ui/anim/AlphaFades.h"

namespace game {

// Fades several user-interface graphics together (every graphic below it when none are set).
class AlphasTween : public GroupAlphaTween<engine::Graphic> {};

}  // namespace game
