#pragma once
#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Object.h"
#include "engine/render/Image.h"
#include "ui/anim/ScriptAnimBase.h"

namespace game {

// A flip-book: shows `sprites` one after another on an image, one pass through the list per
// `duration`.
class SpriteAnim : public ScriptAnimBase {
public:
    engine::Ref<engine::Image> target;  // own image when not set
    std::vector<std::shared_ptr<engine::Sprite>> sprites;

    void ForceToStart();
    void ForceToEnd();
    int currentIndex() const { return curIndex_; }

    void ResetParam() override;
    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void DoOnPlay() override;
    void DoOnUpdate() override;

private:
    void SetIndex(int index);
    int curIndex_ = 0;
};

}  // namespace game
