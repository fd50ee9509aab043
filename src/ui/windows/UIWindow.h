#pragma once
// The window manager's record of one window: its name and template path, where it is placed, its
// parameter, and its UIObject once it is open.
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "ui/windows/UIParam.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class UIMgr;
class UIObject;
enum class UIEventType : int;

class UIWindow : public std::enable_shared_from_this<UIWindow> {
public:
    virtual ~UIWindow() = default;

    const std::string& Name() const { return name; }
    const std::string& Resource() const { return resource; }
    UIObject* Obj() const { return uiObject.get(); }
    bool HasOpen() const { return hasOpen; }
    const UIParam& Param() const { return param; }
    engine::Transform* Parent() const { return transParent.get(); }

    // Records the window; nothing is loaded yet.
    virtual bool Create(UIMgr* manager, const std::string& windowName, const UIParam& parameter,
                        engine::Transform* root);
    virtual UIObject* Open(const UIParam& parameter);
    // Instantiates the template and runs the window class's OnOpen; null when that fails.
    virtual UIObject* Open();
    virtual void Close();

    void Update();
    void OnEvent(UIEventType eventType, const UIParam& parameter);
    // Moves the window under `root`, keeping its world placement, then puts it at the parent's origin.
    void SetParent(engine::Transform* root);

private:
    void Destroy();

    std::string name;
    std::string resource;
    engine::Ref<engine::Transform> transParent;
    UIMgr* mgr = nullptr;
    engine::Ref<UIObject> uiObject;
    UIParam param;
    bool hasOpen = false;
};

}  // namespace game
