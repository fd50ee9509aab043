#pragma once
// The toast: one line of text over everything, optionally with a mask that blocks the pointer, that
// closes by itself after a while or when asked. One lives for the whole run, across scenes.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class ScriptAnimBase;

struct TipsInfo {
    std::string tipStr;
    bool openMask = false;
    bool autoClose = true;
    float duration = 2;
};

class TipsUI : public engine::Component {
public:
    static inline const std::string TEMPLATE_PATH = "Prefab/UI/TipsUI";

    engine::Ref<engine::Text> tipTxt;
    engine::Ref<ScriptAnimBase> closeTween;
    engine::Ref<engine::GameObject> mask;

    // The toast of this run, or null before one was made.
    static TipsUI* Instance() { return s_instance.get(); }
    // The toast, made from its template when there is none yet.
    static TipsUI* GetOrCreate();

    void ShowTip(const TipsInfo& info);
    void CloseTip();
    void CloseTipImmediately();
    bool IsShown() const;

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    void Awake() override;
    void Start() override;

private:
    static inline engine::Ref<TipsUI> s_instance;
};

}  // namespace game
