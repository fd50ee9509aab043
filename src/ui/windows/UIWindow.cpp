/*
 * Keeps one window's record and turns it into a live object and back. Create only stores the path,
 * parent and parameter; Open instantiates the template and hands this record to its UIObject;
 * closing undoes that. An empty uiObject marks the closed state, in which forwarded updates and
 * events are dropped, and the record can be opened again.
 */
#include "ui/windows/UIWindow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "resources/ResourceMgr.h"
#include "ui/windows/UIMgr.h"
#include "ui/windows/UIObject.h"

namespace game {

bool UIWindow::Create(UIMgr* manager, const std::string& windowName, const UIParam& parameter,
                      engine::Transform* root) {
    name = windowName;
    mgr = manager;
    param = parameter;
    transParent = engine::Ref<engine::Transform>(root);
    resource = UIMgr::UIRootPath + name;
    return true;
}

UIObject* UIWindow::Open(const UIParam& parameter) {
    param = parameter;
    return Open();
}

UIObject* UIWindow::Open() {
    // An open window is returned as it is: a new parameter has been stored, but OnOpen does not
    // run again.
    if (UIObject* open = uiObject.get()) return open;
    ResourceMgr* resources = ResourceMgr::singleton();
    if (resources == nullptr) return nullptr;
    engine::Transform* parent = transParent.get();
    engine::GameObject* instance =
        resources->AddGameInstanceAsSubObject(resource, parent ? parent->gameObject() : nullptr);
    if (instance == nullptr) return nullptr;
    UIObject* object = instance->GetComponent<UIObject>();
    if (object == nullptr) {
        engine::Log::Error("Open [" + name + "] error! param:" + UIParamText(param) + " ");
        return nullptr;
    }
    // The engine's canvases draw straight into the screen; there is no separate interface camera to
    // hand them, so the canvas is only looked up (UIObject::Create keeps it).
    uiObject = engine::Ref<UIObject>(object);
    object->Create(shared_from_this(), param);
    // A window that closed itself inside its OnOpen (nothing to show) is not open.
    hasOpen = uiObject.get() != nullptr;
    return uiObject.get();
}

void UIWindow::Close() { Destroy(); }

void UIWindow::Destroy() {
    hasOpen = false;
    UIObject* object = uiObject.get();
    if (object == nullptr) return;
    // Cleared first, because OnClose or a close subscriber may call Close again; that call then
    // returns above instead of destroying twice.
    uiObject.reset();
    object->Destroy();
    ResourceMgr* resources = ResourceMgr::singleton();
    if (!resources || !resources->DeleteInstance(object->gameObject(), false)) engine::Object::Destroy(object->gameObject());
}

void UIWindow::Update() {
    if (UIObject* object = uiObject.get()) object->UpdateUIObject();
}

void UIWindow::OnEvent(UIEventType eventType, const UIParam& parameter) {
    if (UIObject* object = uiObject.get()) object->OnEvent(eventType, parameter);
}

void UIWindow::SetParent(engine::Transform* root) {
    if (root == transParent.get()) return;
    transParent = engine::Ref<engine::Transform>(root);
    UIObject* object = uiObject.get();
    // A closed window just remembers the parent for its next Open.
    if (object == nullptr) return;
    object->transform().SetParent(root, true);
    object->transform().SetLocalPosition({0, 0, 0});
}

}  // namespace game
