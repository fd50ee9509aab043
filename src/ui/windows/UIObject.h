#pragma once
// The component on the root of every window's template (MainUI, LoginUI, BattleUI, ...). The window
// manager keeps a UIWindow record for it; this is the window's own side: its lifecycle hooks, the
// close notification that fires at most once, and whether the back key may close it.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Signal.h"
#include "ui/windows/UIParam.h"

namespace engine {
class Canvas;
}

namespace game {

class UIWindow;
enum class UIEventType : int;

class UIObject : public engine::Component {
public:
    UIObject() = default;
    ~UIObject() override = default;

    // Set on the template: the back key may close this window.
    bool isKeyClose = false;
    // Fires once, with this object, when the window closes or its object goes away.
    engine::Signal<UIObject*> OnUIClose;

    std::shared_ptr<UIWindow> Window() const { return window.lock(); }
    engine::Canvas* Canvas() const { return canvas.get(); }
    bool HasClose() const { return hasClose; }

    bool Create(const std::shared_ptr<UIWindow>& owner, const UIParam& parameter);
    void Show(bool show);
    void Refresh() { OnRefresh(); }
    void UpdateUIObject() { OnUpdate(); }
    // Window classes close themselves through this (a close button, a finished countdown).
    virtual void Close();
    // The manager's side of closing: OnClose, then the close notification; errors are logged.
    void Destroy();
    // The back key closes the window. A window with a close action (a warning that leads back to the
    // song list, the pause card) runs it, as its close button does; the others just close.
    virtual void KeyClose();

    virtual void OnEvent(UIEventType eventType, const UIParam& parameter) {}
    virtual void OnOpen(const UIParam& parameter) {}
    virtual void OnClose() {}
    virtual void OnRefresh() {}
    virtual void OnUpdate() {}
    virtual void OnShow(bool show) {}

    void LoadSettings(const nlohmann::json& settings, const engine::ObjectResolver& resolver) override;

protected:
    // However the object goes (a closed window, a scene change), the window closes with it.
    void OnDestroy() override;

    // Reads the settings every window class shares; subclasses call it from their own LoadSettings.
    void LoadWindowSettings(const nlohmann::json& settings);

private:
    void FireClose();
    std::string WindowName() const;

    bool hasClose = false;
    std::weak_ptr<UIWindow> window;
    engine::Ref<engine::Canvas> canvas;
};

}  // namespace game
