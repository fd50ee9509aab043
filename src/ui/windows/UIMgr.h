#pragma once
// The window manager: opens windows by name from their templates under "Prefab/UI/", keeps them in
// opening order, updates them every frame, forwards events to them, and lets the back key close the
// earliest opened window that allows it.
#include <memory>
#include <string>
#include <vector>

#include "app/Singleton.h"
#include "ui/windows/UIObject.h"
#include "ui/windows/UIParam.h"
#include "ui/windows/UIWindow.h"

namespace engine {
class Transform;
}

namespace game {

// Events BoradCast delivers to every open window. None of the game's windows reacts to one yet.
enum class UIEventType : int { None = 0, Refresh = 1 };

class UIMgr : public Singleton<UIMgr> {
public:
    static inline const std::string UIRootPath = "Prefab/UI/";

    UIMgr();
    ~UIMgr() override;

    // Whether the back key closes windows. The phone build's back key is the desktop's Escape, so
    // it is on wherever the game runs as the phone game; tests and tools switch it off.
    bool backKeyEnabled = true;

    std::vector<std::shared_ptr<UIWindow>> windows;

    // An already open window of that name is shown again (its parameter ignored, OnOpen not run
    // again); otherwise a new window opens. Null when the template is missing or has no UIObject.
    UIObject* Open(const std::string& name, const UIParam& parameter = {}, engine::Transform* root = nullptr);
    void Close(const std::string& name);
    void Close(const std::shared_ptr<UIWindow>& window);
    void Close(UIWindow* window);

    // The first window of that name, closed ones not yet dropped included.
    std::shared_ptr<UIWindow> Find(const std::string& name) const;
    std::vector<std::shared_ptr<UIWindow>> Finds(const std::string& name) const;
    template <class T>
    T* FindUIObject() const {
        for (const auto& w : windows)
            if (T* t = dynamic_cast<T*>(w->Obj())) return t;
        return nullptr;
    }
    template <class T>
    T* FindUIObject(const std::string& name) const {
        auto w = Find(name);
        return w ? dynamic_cast<T*>(w->Obj()) : nullptr;
    }

    void BoradCast(UIEventType eventType, const UIParam& parameter = {});
    void SetAllUIShow(bool show);
    void SetUIShow(const std::string& name, bool show);

    // The per-frame step: drops closed windows, updates open ones, then the back key.
    void Update();
};

}  // namespace game
