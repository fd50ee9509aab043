#pragma once
// The battle's tile and effect templates hold layout only; their look is built by the effect
// manager when a battle shows them. For the content gallery each one is staged here the same way:
// a one-tile chart goes through the battle's own effect manager on a battle canvas, is shown, and
// (for the effect templates) pressed or touched wrongly, so the picture is what a player sees.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

using BattleGalleryStage = std::function<engine::GameObject*(engine::Transform* canvas)>;

// (template path, stage) for every battle template that needs one.
std::vector<std::pair<std::string, BattleGalleryStage>> BattleGalleryStages();

}  // namespace game
