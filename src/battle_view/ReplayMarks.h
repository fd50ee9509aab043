#pragma once
// While a replay plays back: a mark where each replayed touch went down (fading out in a moment), and
// a line saying it is a replay and how to leave it. Lives on an object laid over the battle window.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace game {

class ReplayMarks : public engine::Component {
public:
    static constexpr float LIFE_SECONDS = 0.4f;
    static constexpr float SIZE = 64.0f;

    // The overlay over `window` (the battle window's root), made once.
    static ReplayMarks* Over(engine::GameObject* window);
    // A mark at a share of the screen (origin bottom left).
    void Mark(double x, double y);
    int Shown() const { return static_cast<int>(marks.size()); }
    // Marks made since the overlay was made.
    int made = 0;

protected:
    void Update() override;

private:
    struct Live {
        engine::Ref<engine::GameObject> object;
        engine::Image* image = nullptr;
        float age = 0;
    };
    std::vector<Live> marks;
};

}  // namespace game
